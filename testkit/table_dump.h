// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Looking into a real database file from tests: full table dumps, single
// values, plain statements and injected faults. Each call waits for the
// database worker with the event loop running.

#include "data/database/app_database.h"
#include "testkit/await.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kladdora::testkit {

// Every table of the file, row by row in rowid order, with NULLs marked; two
// dumps are equal exactly when the data is.
inline QStringList dumpTables(AppDatabase& db)
{
    return await(db.run([](SqlContext& ctx) {
        QStringList out;
        for (const char* table : {"school_classes", "students", "subjects", "tracks", "exams", "grade_entries",
                 "term_grades", "distribution_presets", "checkpoints", "sqlite_sequence"}) {
            Statement st = ctx.prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            while (st.step()) {
                QString row = QString::fromUtf8(table);
                for (int c = 0; c < st.columnCount(); ++c)
                    row += QLatin1Char('|') + (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
                out << row;
            }
        }
        return out;
    }));
}

// A value a statement binds: an integer, a real, a text or nullptr for NULL.
template <typename T> SqlValue sqlValue(const T& value)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<std::int64_t>(value);
    else
        return value;
}

// Binds `values` to ?1, ?2, … of `statement`.
inline void bindAll(Statement& statement, const std::vector<SqlValue>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, values[i]);
}

// The first column of the first row `sql` returns (-1 without a row), with
// `args` bound to ?1, ?2, ….
template <typename... Args> std::int64_t scalar(AppDatabase& db, const std::string& sql, const Args&... args)
{
    return await(db.run([sql, values = std::vector<SqlValue> {sqlValue(args)...}](SqlContext& ctx) {
        Statement st = ctx.prepare(sql);
        bindAll(st, values);
        return st.step() ? st.int64(0) : std::int64_t(-1);
    }));
}

// The first column of the first row `sql` returns, as text ("" without a
// row), with `args` bound to ?1, ?2, ….
template <typename... Args> QString text(AppDatabase& db, const std::string& sql, const Args&... args)
{
    return await(db.run([sql, values = std::vector<SqlValue> {sqlValue(args)...}](SqlContext& ctx) {
        Statement st = ctx.prepare(sql);
        bindAll(st, values);
        return st.step() ? st.text(0) : QString();
    }));
}

// Runs fixed SQL text (one or more statements) on the worker; with `args`,
// one statement with them bound to ?1, ?2, ….
template <typename... Args> void exec(AppDatabase& db, const std::string& sql, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        await(db.run([sql](SqlContext& ctx) { ctx.exec(sql.c_str()); }));
    } else {
        await(db.run([sql, values = std::vector<SqlValue> {sqlValue(args)...}](SqlContext& ctx) {
            Statement st = ctx.prepare(sql);
            bindAll(st, values);
            st.run();
        }));
    }
}

// A fault for atomicity tests: a trigger that aborts the statement it fires
// on with the message "injected fault". `when` is the trigger's event and
// condition, e.g. "BEFORE INSERT ON tracks WHEN NEW.name = 'B'".
inline void injectFault(AppDatabase& db, const std::string& when)
{
    exec(db, "CREATE TEMP TRIGGER fault " + when + " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
}
inline void clearFault(AppDatabase& db)
{
    exec(db, "DROP TRIGGER IF EXISTS temp.fault");
}

} // namespace kladdora::testkit
