// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/incoming_data_check.h"

#include "data/backup/backup_manifest.h"
#include "data/database/app_database.h"
#include "data/database/sqlite.h"
#include "data/session/database_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace kladdora {

namespace {

// Decides whether a database from outside is fit to install by opening a throwaway copy of it. The
// three public overloads differ only in how the copy comes about: from a file and its journal,
// from bytes, or from a callback. Each fills a copy in its own temporary directory and hands it to
// checkCopy, which returns quietly or throws.
const QString kCopyName = QStringLiteral("incoming.sqlite");

// SQLite finds a rollback journal by its name alone, so the copied journal must be named after the
// copy: "incoming.sqlite-journal".
QString journalOf(const QString& file)
{
    return file + QStringLiteral("-journal");
}

void copyInto(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        throw InvalidBackupException::invalid("cannot read " + from.toStdString());
}

// Later steps rely on earlier ones: the password is known to exist before it is dereferenced, and
// a page has been read with the key before the content is judged.
void checkCopy(const QString& copy, bool encrypted, const std::optional<QString>& password)
{
    // The first bytes decide what the file is; they must agree with what the
    // caller was told.
    bool looksEncrypted = false;
    try {
        looksEncrypted = isEncryptedDatabase(copy);
    } catch (const std::exception& e) {
        throw InvalidBackupException::invalid(e.what());
    }
    if (looksEncrypted != encrypted)
        throw InvalidBackupException::invalid(
            encrypted ? "the database is not encrypted" : "the database is encrypted");
    // SQLite opens a file of zero bytes as a new, empty database, so the quick check would not
    // object to it.
    if (QFile(copy).size() == 0)
        throw InvalidBackupException::invalid("the database is empty");
    if (encrypted && !password)
        throw WrongPasswordException();

    int version = 0;
    try {
        Connection connection(copy);
        // The key has to be set before the first read; a wrong one shows only when the next
        // statement reads a page.
        if (encrypted)
            connection.exec("PRAGMA key = " + quoteKey(*password).toStdString());
        try {
            connection.prepare("SELECT count(*) FROM sqlite_master").run();
        } catch (const SqliteError& e) {
            if (encrypted && e.isNotADatabase())
                throw WrongPasswordException();
            throw;
        }
        {
            // A whole database gives the single row "ok"; otherwise the first row names a problem.
            // No row at all also counts as damage.
            Statement check = connection.prepare("PRAGMA quick_check");
            const QString result = check.step() ? check.text(0) : QString();
            if (result != QStringLiteral("ok"))
                throw InvalidBackupException::invalid("the database is damaged: " + result.toStdString());
        }
        {
            Statement st = connection.prepare("PRAGMA user_version");
            version = st.step() ? static_cast<int>(st.int64(0)) : 0;
        }
        // Asked before the tables, so a later schema is reported as newer even if its tables
        // differ. With a program schema of 2, version 3 is "newerVersion", 0 is "invalid", and 1
        // and 2 go on.
        if (version > AppDatabase::schemaVersion)
            throw InvalidBackupException::newerVersion("schema version " + std::to_string(version));
        if (version < 1)
            throw InvalidBackupException::invalid("the database holds no data of this program");
        // The tables every version of the program has had.
        Statement table = connection.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        for (const char* name : {"school_classes", "students", "subjects", "checkpoints"}) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            table.reset();
            table.bind(1, QString::fromLatin1(name));
            if (!table.step() || table.int64(0) != 1)
                throw InvalidBackupException::invalid(std::string("the database lacks the table ") + name);
        }
    } catch (const WrongPasswordException&) {
        // Rethrown as they are, since the last handler would turn "newerVersion" into "invalid".
        throw;
    } catch (const InvalidBackupException&) {
        throw;
    } catch (const std::exception& e) {
        throw InvalidBackupException::invalid(e.what());
    }
}

QTemporaryDir& checkedTemporaryDir(QTemporaryDir& dir)
{
    if (!dir.isValid())
        throw std::runtime_error("Cannot create a temporary directory: " + dir.errorString().toStdString());
    return dir;
}

} // namespace

void checkIncomingDatabase(const QString& file, bool encrypted, const std::optional<QString>& password)
{
    // Declared first and so destroyed last: the directory and the copy go on return and on an
    // exception alike.
    QTemporaryDir dir;
    const QString copy = QDir(checkedTemporaryDir(dir).path()).filePath(kCopyName);
    copyInto(file, copy);
    // After an interrupted write the database file may be consistent only together with its
    // journal, so both must be in place before the copy is opened.
    if (QFile::exists(journalOf(file)))
        copyInto(journalOf(file), journalOf(copy));
    checkCopy(copy, encrypted, password);
}

void checkIncomingDatabase(const QByteArray& bytes, bool encrypted, const std::optional<QString>& password)
{
    QTemporaryDir dir;
    const QString copy = QDir(checkedTemporaryDir(dir).path()).filePath(kCopyName);
    QFile out(copy);
    // The flush brings out write errors that buffering would hide until later.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw std::runtime_error("Cannot write " + copy.toStdString() + ": " + out.errorString().toStdString());
    out.close();
    checkCopy(copy, encrypted, password);
}

void checkIncomingDatabase(
    const std::function<void(const QString& copy)>& write, bool encrypted, const std::optional<QString>& password)
{
    QTemporaryDir dir;
    const QString copy = QDir(checkedTemporaryDir(dir).path()).filePath(kCopyName);
    write(copy);
    checkCopy(copy, encrypted, password);
}

} // namespace kladdora
