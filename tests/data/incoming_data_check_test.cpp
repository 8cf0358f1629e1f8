// SPDX-License-Identifier: GPL-3.0-or-later
// The check a database passes before it may replace the current data.

#include "data/backup/backup_manifest.h"
#include "data/backup/incoming_data_check.h"
#include "data/database/sqlite.h"
#include "data/session/database_file.h"
#include "testkit/database_files.h"
#include "testkit/temp_dir.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// A file that cannot be opened fails the test but does not stop it, and the caller then gets an
// empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// "passed", "wrongPassword", or the refusal's reason.
std::string outcome(const QByteArray& bytes, bool encrypted, const std::optional<QString>& password)
{
    // An exception of another type is not turned into a word here. It leaves the function and
    // fails the test, so an unexpected kind of refusal cannot pass for an expected one.
    try {
        checkIncomingDatabase(bytes, encrypted, password);
        return "passed";
    } catch (const WrongPasswordException&) {
        return "wrongPassword";
    } catch (const InvalidBackupException& e) {
        return e.reason();
    }
}

// A plain database changed with raw SQL after it was made.
QByteArray plainWith(const char* sql)
{
    TempDir dir;
    makePlainDatabase(dir.file("db.sqlite"));
    // With a null sql the database stays as it was made. Otherwise the inner block ends the
    // connection's life before the file is read below.
    if (sql) {
        Connection connection(dir.file("db.sqlite"));
        connection.exec(sql);
    }
    return readAll(dir.file("db.sqlite"));
}

QByteArray noise(int size)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    // Whole 32-bit words are filled, so size has to be a multiple of 4 or the last bytes stay
    // uninitialized; 8192 gives 2048 words.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

TEST(IncomingDataCheck, RefusesWhatCannotBecomeTheData)
{
    TempDir dir;
    // The apostrophe would end an SQL string literal if the password were pasted into a statement
    // unescaped.
    makeEncryptedDatabase(dir.file("secret.sqlite"), QStringLiteral("Schul'pass"));
    const QByteArray encrypted = readAll(dir.file("secret.sqlite"));
    const QByteArray plain = plainWith(nullptr);
    // The first page with the header stays intact, so this case is caught only by a check that
    // looks further into the file.
    QByteArray damaged = plain;
    // The second page (a table's root) overwritten.
    for (qsizetype i = 4096; i < 8192 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(0x5a);

    const struct {
        const char* what;
        // The header case passes the length 16 explicitly, because the header's last byte is a
        // zero that must be part of the array.
        QByteArray bytes;
        // What the caller claims about the bytes, which in some cases contradicts what they are.
        bool encrypted;
        std::optional<QString> password;
        // The version in the newer-program case has to stay above the program's own schema
        // version, or "newerVersion" no longer fits.
        std::string expected;
    } cases[] = {
        {"a database of this program", plain, false, std::nullopt, "passed"},
        {"an encrypted one with its password", encrypted, true, QStringLiteral("Schul'pass"), "passed"},
        {"an encrypted one with a wrong password", encrypted, true, QStringLiteral("schul'pass"), "wrongPassword"},
        {"an encrypted one without a password", encrypted, true, std::nullopt, "wrongPassword"},
        {"an encrypted one said to be plain", encrypted, false, std::nullopt, "invalid"},
        {"a plain one said to be encrypted", plain, true, QStringLiteral("x"), "invalid"},
        {"4 KiB of zeros behind a valid header", QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0'), false,
            std::nullopt, "invalid"},
        {"garbage bytes", noise(8192), false, std::nullopt, "invalid"},
        {"garbage bytes said to be encrypted", noise(8192), true, QStringLiteral("x"), "wrongPassword"},
        {"an empty file", QByteArray(), false, std::nullopt, "invalid"},
        {"a damaged page", damaged, false, std::nullopt, "invalid"},
        {"a schema of a newer program", plainWith("PRAGMA user_version = 3"), false, std::nullopt, "newerVersion"},
        {"another program's database", plainWith("PRAGMA user_version = 0; DROP TABLE checkpoints"), false,
            std::nullopt, "invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.bytes, c.encrypted, c.password), c.expected);
    }
}

TEST(IncomingDataCheck, LeavesTheFileItChecksAsItWas)
{
    TempDir dir;
    makePlainDatabase(dir.file("kladdora.sqlite"));
    // SQLite looks for a rollback journal under this name beside a database. Opening the file in
    // place could therefore change or remove either file, which the comparisons below would show.
    QFile::copy(dir.file("kladdora.sqlite"), dir.file("kladdora.sqlite-journal"));
    const QByteArray before = readAll(dir.file("kladdora.sqlite"));
    const QByteArray journal = readAll(dir.file("kladdora.sqlite-journal"));
    try {
        checkIncomingDatabase(dir.file("kladdora.sqlite"), false, std::nullopt);
    } catch (const std::exception&) {
        // A journal that is no journal may be refused; either way:
    }
    // Both files are compared byte for byte, and a deleted one fails when readAll cannot open it.
    EXPECT_EQ(readAll(dir.file("kladdora.sqlite")), before);
    EXPECT_EQ(readAll(dir.file("kladdora.sqlite-journal")), journal);
}
