// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/session/database_file.h"

#include "data/errors.h"
#include "data/futures.h"
#include "data/storage/atomic_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace kladdora {

bool isEncryptedDatabase(const QString& file)
{
    const auto fail = [&file](const std::string& why, FileError::Problem problem = FileError::Problem::other) {
        throw FileError(problem, "Cannot read " + file.toStdString() + ": " + why);
    };
    // Only a file that is certainly not there counts as missing. A path that
    // cannot be looked at (a directory on the way that may not be entered)
    // is a read error, not a new file.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(QFileInfo(file).filesystemFilePath(), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
    if (error)
        fail(error.message(), FileError::problemOf(error.value()));
    if (status.type() == std::filesystem::file_type::directory)
        fail("it is a directory");
    // Opening a named pipe or a device could block or read without end.
    if (status.type() != std::filesystem::file_type::regular)
        fail("it is not a regular file");

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        const int systemError = errno;
        fail(f.errorString().toStdString(), FileError::problemOf(systemError));
    }
    // Up to the first 16 bytes; a short read before the end is retried.
    QByteArray head;
    while (head.size() < 16) {
        const QByteArray more = f.read(16 - head.size());
        if (more.isEmpty()) {
            if (f.error() != QFileDevice::NoError)
                fail(f.errorString().toStdString());
            break; // the end of the file
        }
        head += more;
    }
    if (head.isEmpty())
        return false;
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    return head != plainHeader;
}

QString quoteKey(const QString& password)
{
    QString inner = password;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

namespace {

QString passwordChangeCopy(const QString& file)
{
    return file + QStringLiteral(".password-change");
}

std::filesystem::path fsPath(const QString& path)
{
    return QFileInfo(path).filesystemFilePath();
}

} // namespace

void keepPasswordChangeCopy(const QString& file)
{
    // Copied a piece at a time under a temporary name and renamed only when
    // complete and synced, so a copy that exists is always the whole file.
    copyFileAtomically(file, passwordChangeCopy(file));
    syncDirectory(QFileInfo(file).absolutePath());
}

bool dropPasswordChangeCopy(const QString& file)
{
    std::error_code error;
    std::filesystem::remove(fsPath(passwordChangeCopy(file)), error);
    if (error)
        return false;
    syncDirectory(QFileInfo(file).absolutePath());
    return true;
}

bool restoreInterruptedPasswordChange(const QString& file)
{
    const QString copy = passwordChangeCopy(file);
    std::error_code error;
    if (!std::filesystem::exists(fsPath(copy), error)) {
        if (error)
            throw std::runtime_error("Cannot read " + copy.toStdString() + ": " + error.message());
        return false;
    }
    // The journal first: should this be cut short in turn, the copy is still
    // there and the next open starts again; a journal left beside the copy
    // put back would be replayed into it.
    std::filesystem::remove(fsPath(file + QStringLiteral("-journal")), error);
    if (error)
        throw std::runtime_error("Cannot remove the journal of " + file.toStdString() + ": " + error.message());
    std::filesystem::rename(fsPath(copy), fsPath(file), error);
    if (error)
        throw std::runtime_error(
            "Cannot move " + copy.toStdString() + " to " + file.toStdString() + ": " + error.message());
    syncDirectory(QFileInfo(file).absolutePath());
    return true;
}

namespace {

// Whether the key opens the first page of the file as it is, without the
// rollback journal beside it: the first 64 KiB (at least one whole page of
// any size) are copied to a file of their own and read with the key there.
// True when this cannot be told, so the caller keeps the engine's answer.
bool keyOpensFirstPage(const QString& file, const std::string& keyStatement)
{
    QFile source(file);
    QTemporaryDir dir;
    if (!source.open(QIODevice::ReadOnly) || !dir.isValid())
        return true;
    const QByteArray head = source.read(64 * 1024);
    const QString probe = dir.filePath(QStringLiteral("first-page.sqlite"));
    {
        QFile out(probe);
        if (!out.open(QIODevice::WriteOnly) || out.write(head) != head.size() || !out.flush())
            return true;
    }
    try {
        Connection connection(probe);
        connection.exec(keyStatement);
        // The copy is shorter than its header says; let the engine read it.
        connection.exec("PRAGMA writable_schema = ON");
        connection.prepare("PRAGMA user_version").run();
        return true;
    } catch (const SqliteError& e) {
        return !e.isNotADatabase();
    }
}

} // namespace

bool keyOpensFile(const QString& file, const QString& password)
{
    std::string keyStatement = "PRAGMA key = " + quoteKey(password).toStdString();
    Connection connection(file);
    connection.exec(keyStatement);
    std::fill(keyStatement.begin(), keyStatement.end(), '\0');
    try {
        connection.prepare("SELECT count(*) FROM sqlite_master").run();
        return true;
    } catch (const SqliteError& e) {
        if (e.isNotADatabase())
            return false;
        throw;
    }
}

QFuture<std::shared_ptr<AppDatabase>> openDatabaseFile(const QString& file, const std::optional<QString>& password)
{
    AppDatabase::Setup setup;
    if (password) {
        const std::string keyStatement = "PRAGMA key = " + quoteKey(*password).toStdString();
        setup = [keyStatement, file](Connection& connection) {
            connection.exec(keyStatement);
            try {
                connection.prepare("SELECT count(*) FROM sqlite_master").run();
            } catch (const SqliteError& e) {
                // A journal left by a crash is played back before anything is
                // read. Under a wrong key it does not decrypt, and the engine
                // calls the file malformed; the file's first page alone tells
                // a wrong key from real damage.
                if (e.primaryCode() == SQLITE_CORRUPT && !keyOpensFirstPage(file, keyStatement))
                    throw SqliteError(SQLITE_NOTADB, "file is not a database");
                throw;
            }
        };
    } else {
        setup = [](Connection& connection) { connection.prepare("SELECT count(*) FROM sqlite_master").run(); };
    }
    auto database = std::make_shared<AppDatabase>(file, std::move(setup));

    // Settled on the application's thread: the database object is closed
    // and let go there, never on its own worker.
    const QFuture<void> probe = database->run([](SqlContext& ctx) { ctx.prepare("SELECT 1").run(); });
    return continueOn(QCoreApplication::instance(), probe,
        [database, hasPassword = password.has_value()](
            QFuture<void> probe) mutable -> QFuture<std::shared_ptr<AppDatabase>> {
            std::exception_ptr failure;
            try {
                probe.waitForFinished();
                return readyFuture(database);
            } catch (const SqliteError& e) {
                // Without a key, "not a database" means a damaged file, and
                // the engine's own message says so better than "Wrong password".
                if (e.isNotADatabase() && hasPassword)
                    failure = std::make_exception_ptr(WrongPasswordException());
                else
                    failure = std::current_exception();
            } catch (...) {
                failure = std::current_exception();
            }
            // Close what was opened before the caller hears of the failure.
            return continueOn(QCoreApplication::instance(), database->close(),
                [database, failure](const QFuture<void>&) mutable -> std::shared_ptr<AppDatabase> {
                    database.reset();
                    std::rethrow_exception(failure);
                });
        })
        .unwrap();
}

} // namespace kladdora
