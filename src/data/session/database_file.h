// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/app_database.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kladdora {

// The key did not open the file (or the file is not a database at all).
class WrongPasswordException : public std::runtime_error {
public:
    WrongPasswordException()
        : std::runtime_error("Wrong password")
    {
    }
};

// True when the file exists, is not empty and does not begin with the plain
// SQLite header "SQLite format 3\0". A file shorter than 16 bytes counts as
// encrypted; a missing or empty file is a new database (false). Anything at
// the path that cannot be read (no permission for the file or a directory on
// the way, a directory or other file that is not a regular one, a failed
// read) throws std::runtime_error "Cannot read <file>: <reason>".
bool isEncryptedDatabase(const QString& file);

// The password as an SQL string literal: quotes around it, inner quotes doubled.
QString quoteKey(const QString& password);

// A password change rewrites every page of the file in place, in one
// transaction. Cut short by a crash, the file holds pages under both keys,
// and its rollback journal cannot be replayed with either password: the
// cipher derives its key from a salt in the first page, which may already
// be the new one. So the change runs with a copy of the file beside it
// (`<file>.password-change`), and a copy found at the next open means the
// change never finished: the copy is put back.

// Copies the file to its password-change copy, durably (file and directory
// synced). Runs on the database worker between transactions, when the file
// is one consistent database. Throws std::runtime_error.
void keepPasswordChangeCopy(const QString& file);

// Removes the copy once the change has committed, durably: a copy that came
// back after a power cut would undo the change and every later write. True
// when it is gone.
bool dropPasswordChangeCopy(const QString& file);

// When a copy is there, a change was cut short: removes the file's rollback
// journal (it belongs to the unfinished change), then moves the copy over
// the file, which is then as before the change. Nothing to do without a
// copy. Call only while no connection is open. True when a copy was put
// back. Throws std::runtime_error.
bool restoreInterruptedPasswordChange(const QString& file);

// Whether `password` opens the encrypted file: a connection of its own reads
// the first page with it. Run it where no write of another connection can
// come in between (on the database worker). Throws on errors other than a
// key that does not fit.
bool keyOpensFile(const QString& file, const QString& password);

// Opens (or creates) the file on a new database worker. With a password the
// key statement and a probe of the first page run before anything else on
// the connection; then the schema migration runs. With a password, a file the
// key does not open fails with WrongPasswordException, also when a crash left
// a rollback journal beside it; any other error (and a
// damaged file opened without a password) is passed on unchanged. On failure
// the half-opened database is closed.
QFuture<std::shared_ptr<AppDatabase>> openDatabaseFile(const QString& file, const std::optional<QString>& password);

} // namespace kladdora
