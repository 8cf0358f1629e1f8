// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/sqlite.h"

#include <sqlite3.h>

namespace kladdora {

namespace {

// Wraps a SQLite connection and its prepared statements so that failing calls become SqliteError
// exceptions. A Connection opens the file and sets the cipher defaults before anyone can use the
// handle; prepare then yields a Statement, which is bound, stepped and read column by column. To
// run a statement again, reset it first, then bind all its parameters anew. Error details are read
// from the connection right after the failing call, because a later call can replace them.
[[noreturn]] void throwFor(sqlite3* db, int rc)
{
    // The low byte of an extended code is its primary code. For rc 19 an extended 2067 is kept, as
    // 2067 = 8 * 256 + 19; if the connection reported 5 instead, rc would be used.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // sqlite3_errmsg can describe a later call; trust rc for the primary code.
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    throw SqliteError(code, msg ? msg : "unknown SQLite error", db ? sqlite3_system_errno(db) : 0);
}

// Makes CipherSettings the connection's defaults, which every later key and
// rekey statement uses ("default:" keeps them after each use).
void configureCipher(sqlite3* db)
{
    const int cipher = sqlite3mc_cipher_index(CipherSettings::cipher);
    bool ok = cipher > 0 && sqlite3mc_config(db, "default:cipher", cipher) == cipher;
    const struct {
        const char* name;
        int value;
    } params[] = {
        {"default:kdf_iter", CipherSettings::kdfIterations},
        {"default:legacy", CipherSettings::legacy},
        {"default:legacy_page_size", CipherSettings::legacyPageSize},
        {"default:plaintext_header_size", CipherSettings::plaintextHeaderSize},
    };
    // The call returns the value now in force, so a mismatch means the setting was refused. After
    // the first failure the remaining calls are skipped.
    for (const auto& param : params)
        ok = ok && sqlite3mc_config_cipher(db, CipherSettings::cipher, param.name, param.value) == param.value;
    if (!ok)
        throw SqliteError(SQLITE_ERROR, "Cannot configure the cipher " + std::string(CipherSettings::cipher));
}

} // namespace

SqliteError::SqliteError(int code, const std::string& message, int systemError)
    : std::runtime_error(message + " (code " + std::to_string(code) + ")")
    , code_(code)
    , systemError_(systemError)
{
}

bool SqliteError::isNotADatabase() const
{
    // The text is searched as well, so an error that carries the message under another code is
    // still recognised.
    return primaryCode() == SQLITE_NOTADB || std::string(what()).find("file is not a database") != std::string::npos;
}

// Only the first statement in sql is compiled; what follows it is ignored. The destructor does not
// run when a constructor throws, hence the cleanup before throwFor.
Statement::Statement(sqlite3* db, const char* sql)
    : db_(db)
{
    const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throwFor(db_, rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_)
    , stmt_(other.stmt_)
{
    // Leaves the source with a null handle, which sqlite3_finalize ignores, so the statement is
    // finalized once.
    other.stmt_ = nullptr;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throwFor(db_, rc);
}

Statement& Statement::bind(int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The null alternative has no overload of its own and must be sent to bindNull by
            // hand.
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                bindNull(index);
            else
                bind(index, v);
        },
        value);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // method returns. A null QString is bound as empty text, not as NULL.
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindUtf8(int index, std::string_view utf8)
{
    check(sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Code, message and errno are taken before the reset, which is itself a call on the
    // connection. The reset ends the failed run, so the statement holds no locks.
    const int code = sqlite3_extended_errcode(db_);
    const std::string msg = sqlite3_errmsg(db_);
    const int systemError = sqlite3_system_errno(db_);
    sqlite3_reset(stmt_);
    throw SqliteError(code, msg, systemError);
}

void Statement::run()
{
    while (step()) { }
}

void Statement::reset()
{
    // The result is ignored because sqlite3_reset only repeats the error of the last step, which
    // step has already thrown. Clearing the bindings turns parameters not bound again into NULL
    // instead of leaving the previous row's values.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// NULL reads as 0 here, and as 0.0 in real; use the opt or require readers where the difference
// matters.
std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    // The text must be fetched before its size: the first call may convert the value, and the
    // second then counts the bytes of the UTF-8 result.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

// The number readers take the column's value once and ask it for its type
// and its number, rather than asking the statement twice (each of those
// calls looks the column up again): they run for every cell of every row
// read.

std::optional<std::int64_t> Statement::optInt64(int column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_int64(value);
}

std::optional<double> Statement::optReal(int column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_double(value);
}

std::optional<QString> Statement::optText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

void Statement::requireNotNull(int column) const
{
    if (isNull(column))
        throw std::runtime_error("Unexpected NULL in column " + columnName(column).toStdString());
}

std::int64_t Statement::requireInt64(int column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    // Throws at this point, as the value is NULL; the column's name is looked up only on this
    // path.
    if (sqlite3_value_type(value) == SQLITE_NULL)
        requireNotNull(column);
    return sqlite3_value_int64(value);
}

double Statement::requireReal(int column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        requireNotNull(column);
    return sqlite3_value_double(value);
}

QString Statement::requireText(int column) const
{
    requireNotNull(column);
    return text(column);
}

std::string_view Statement::requireUtf8(int column) const
{
    requireNotNull(column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

QString Statement::columnName(int column) const
{
    // SQLite returns no name when memory runs out; the "?" keeps the error message usable.
    const char* name = sqlite3_column_name(stmt_, column);
    return QString::fromUtf8(name ? name : "?");
}

Connection::Connection(const QString& path)
{
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It holds the message, so it
        // is read first and closed afterwards.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError(rc, msg, systemError);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        configureCipher(db_);
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::~Connection()
{
    // With sqlite3_close_v2 a Statement that outlives the connection can still be finalized;
    // SQLite frees the connection after the last one.
    sqlite3_close_v2(db_);
}

Statement Connection::prepare(const char* sql)
{
    return Statement(db_, sql);
}

// Stops at the first failing statement. Earlier ones in the same text stay in effect unless the
// caller opened a transaction.
void Connection::exec(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw SqliteError(sqlite3_extended_errcode(db_), msg, sqlite3_system_errno(db_));
    }
}

std::int64_t Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE without those removed by cascades:
// deleting one class with 20 students gives 1.
int Connection::changes() const
{
    return sqlite3_changes(db_);
}

bool Connection::inAutocommit() const
{
    return sqlite3_get_autocommit(db_) != 0;
}

} // namespace kladdora
