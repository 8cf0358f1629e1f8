// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/database_files.h"

#include "data/session/database_file.h"
#include "testkit/await.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <stdexcept>
#include <string>

namespace kladdora::testkit {

namespace {

// Builds a database file in a fixed order: create the directory, open unencrypted, fill, encrypt,
// close. Both public functions end up here and differ only in passing a password. Closing is
// awaited on the error path too, before the exception goes on to the caller, so the file is not
// left open.
void makeDatabase(const QString& file, const std::optional<QString>& password, const DatabaseFill& fill)
{
    const QString directory = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(directory))
        throw std::runtime_error("cannot create " + directory.toStdString());
    const auto database = await(openDatabaseFile(file, std::nullopt));
    try {
        if (fill) {
            // The services live only in this block, so they are destroyed before the key is
            // changed and the database closed.
            Services services(database);
            fill(services);
        }
        if (password) {
            const std::string rekey = "PRAGMA rekey = " + quoteKey(*password).toStdString();
            await(database->run([rekey](SqlContext& ctx) { ctx.exec(rekey.c_str()); }));
        }
    } catch (...) {
        await(database->close());
        throw;
    }
    await(database->close());
}

} // namespace

void makePlainDatabase(const QString& file, const DatabaseFill& fill)
{
    makeDatabase(file, std::nullopt, fill);
}

void makeEncryptedDatabase(const QString& file, const QString& password, const DatabaseFill& fill)
{
    makeDatabase(file, password, fill);
}

} // namespace kladdora::testkit
