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

// The first column of the first row `sql` returns (-1 without a row); `arg`
// is bound to ?1.
inline std::int64_t scalar(AppDatabase& db, const std::string& sql, std::optional<std::int64_t> arg = std::nullopt)
{
    return await(db.run([sql, arg](SqlContext& ctx) {
        Statement st = ctx.prepare(sql);
        if (arg)
            st.bind(1, *arg);
        return st.step() ? st.int64(0) : std::int64_t(-1);
    }));
}

// The first column of the first row `sql` returns, as text ("" without a row).
inline QString text(AppDatabase& db, const std::string& sql)
{
    return await(db.run([sql](SqlContext& ctx) {
        Statement st = ctx.prepare(sql);
        return st.step() ? st.text(0) : QString();
    }));
}

// Runs fixed SQL text (one or more statements) on the worker.
inline void exec(AppDatabase& db, const std::string& sql)
{
    await(db.run([sql](SqlContext& ctx) { ctx.exec(sql.c_str()); }));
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
