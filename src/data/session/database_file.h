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

// Opens (or creates) the file on a new database worker. With a password the
// key statement and a probe of the first page run before anything else on
// the connection; then the schema migration runs. With a password, a file the
// key does not open fails with WrongPasswordException; any other error (and a
// damaged file opened without a password) is passed on unchanged. On failure
// the half-opened database is closed.
QFuture<std::shared_ptr<AppDatabase>> openDatabaseFile(const QString& file, const std::optional<QString>& password);

} // namespace kladdora
