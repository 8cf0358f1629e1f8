// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A thin C++ layer over the sqlite3 C API: connection, prepared statement with
// bound parameters and typed column reads. Every object here belongs to the
// database worker thread that created it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace kladdora {

// An error reported by the engine; `code()` is the extended result code,
// `systemError()` the errno behind an I/O error (0 when none is known).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message, int systemError = 0);
    int code() const { return code_; }
    int primaryCode() const { return code_ & 0xff; }
    int systemError() const { return systemError_; }
    // "not a database": a wrong key or a file that is not SQLite at all.
    bool isNotADatabase() const;

private:
    int code_;
    int systemError_;
};

// A value for a bound parameter: NULL, integer, real or text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, QString>;

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // Binding uses 1-based parameter indexes, like the C API.
    Statement& bind(int index, const SqlValue& value);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    // Text already in UTF-8, bound without a conversion (long payloads).
    Statement& bindUtf8(int index, std::string_view utf8);
    Statement& bindNull(int index);
    template <typename T> Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows (or ignores them).
    void run();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::optional<std::int64_t> optInt64(int column) const;
    std::optional<double> optReal(int column) const;
    std::optional<QString> optText(int column) const;
    // Reads a NOT NULL column; a NULL there is a data error naming the column.
    std::int64_t requireInt64(int column) const;
    double requireReal(int column) const;
    QString requireText(int column) const;
    // The column's text as the engine holds it, UTF-8, without a conversion;
    // valid until the next step or reset. Throws like requireText for NULL.
    std::string_view requireUtf8(int column) const;
    QString columnName(int column) const;

private:
    void check(int rc) const;
    void requireNotNull(int column) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The cipher encrypted files are written and read with. Every connection
// sets it explicitly instead of relying on the engine's defaults, so that a
// library upgrade that changes a default cannot lock anyone out of a file
// written today: ChaCha20-Poly1305, the key derived from the password by
// PBKDF2-HMAC-SHA256 in 64007 rounds, every page encrypted (the first one
// too, not the sqleet layout) and no plain header.
struct CipherSettings {
    static constexpr const char* cipher = "chacha20";
    static constexpr int kdfIterations = 64007;
    static constexpr int legacy = 0;
    static constexpr int legacyPageSize = 4096;
    static constexpr int plaintextHeaderSize = 0;
};

class Connection {
public:
    // Opens (and creates when missing) the file with the cipher settings
    // above. Throws SqliteError.
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(const char* sql);
    Statement prepare(const std::string& sql) { return prepare(sql.c_str()); }
    // Runs one or more statements without parameters. Only for fixed SQL text.
    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inAutocommit() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

} // namespace kladdora
