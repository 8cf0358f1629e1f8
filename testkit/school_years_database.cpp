// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/school_years_database.h"

#include "data/database/rows.h"
#include "testkit/database_files.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kladdora::testkit {

namespace {

// Fills a new database file with many classes, their students and their checkpoints, writing
// straight through the sqlite3 C API. writeSchoolYears lets makePlainDatabase create the file,
// then inserts everything over one Connection within one transaction, using three prepared
// statements again and again. Classes meant to be deleted are inserted like the others, receive
// checkpoints and lose their row at the end. Failures reported through Connection are thrown as
// std::runtime_error with SQLite's message.
class Connection {
public:
    explicit Connection(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // The caller owns the statement and must finalize it.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            fail(sql);
        return st;
    }
    // Runs the bound statement and resets it for the next row.
    void run(sqlite3_stmt* st)
    {
        // Accepts only statements that return no rows, since a row would give SQLITE_ROW. The
        // reset keeps the bound values, so callers bind each parameter anew.
        if (sqlite3_step(st) != SQLITE_DONE)
            fail("insert");
        sqlite3_reset(st);
    }
    std::int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("school years fixture: " + what + ": " + sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
};

void bindText(sqlite3_stmt* st, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // function returns.
    sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

// 50 classes give 10 deleted ones and 1000 checkpoints; fewer than 5 classes give no deleted one.
// The other sizes keep their defaults.
SchoolYearsSize SchoolYearsSize::scaled(int classes)
{
    SchoolYearsSize size;
    size.classes = classes;
    size.deletedClasses = classes / 5;
    size.checkpoints = classes * 20;
    return size;
}

SchoolYears writeSchoolYears(const QString& file, const SchoolYearsSize& size)
{
    // Has to come first: Connection opens without SQLITE_OPEN_CREATE and so needs an existing
    // file.
    makePlainDatabase(file);
    Connection db(file);
    db.exec("BEGIN");
    sqlite3_stmt* addClass
        = db.prepare("INSERT INTO school_classes (name, start_year, second_half_start) VALUES (?1, ?2, ?3)");
    sqlite3_stmt* addStudent
        = db.prepare("INSERT INTO students (class_id, first_name, last_name, avatar_seed) VALUES (?1, ?2, ?3, ?4)");
    sqlite3_stmt* addCheckpoint = db.prepare("INSERT INTO checkpoints"
                                             " (class_id, class_name, start_year, created_at, kind, label, payload)"
                                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const QByteArray payload = "{\"placeholder\":\"" + QByteArray(1024, 'x') + "\"}";
    const QString manual = toName(CheckpointKind::manual);
    // Shared by all classes and raised by 3600 before each checkpoint, so no two have the same
    // time and the first gets 1'500'003'600.
    std::int64_t time = 1'500'000'000;

    const auto checkpoints = [&](std::int64_t classId, const QString& name, std::int64_t startYear, int count) {
        for (int k = 0; k < count; ++k) {
            sqlite3_bind_int64(addCheckpoint, 1, classId);
            bindText(addCheckpoint, 2, name);
            sqlite3_bind_int64(addCheckpoint, 3, startYear);
            sqlite3_bind_int64(addCheckpoint, 4, time += 3600);
            bindText(addCheckpoint, 5, manual);
            bindText(addCheckpoint, 6, QStringLiteral("Stand %1").arg(k + 1));
            // SQLITE_STATIC avoids a copy for each row; payload must therefore stay unchanged
            // until the last run.
            sqlite3_bind_text(addCheckpoint, 7, payload.constData(), static_cast<int>(payload.size()), SQLITE_STATIC);
            db.run(addCheckpoint);
        }
    };
    const auto addOneClass = [&](int index, int checkpointCount, bool deleted) {
        // Index 0 gives "5a", 5 gives "10a" and 6 gives "5b"; names repeat from index 156 on.
        const QString name = QStringLiteral("%1%2").arg(5 + index % 6).arg(QChar(u'a' + (index / 6) % 26));
        const std::int64_t startYear = 2020 + index % 5;
        bindText(addClass, 1, name);
        sqlite3_bind_int64(addClass, 2, startYear);
        // Counts from 1970 in seconds: 2020 gives 50 * 31'556'952 + 15'000'000 = 1'592'847'600.
        sqlite3_bind_int64(addClass, 3, (startYear - 1970) * 31'556'952 + 15'000'000);
        db.run(addClass);
        // Must be read before the next insert, which would replace the last row id.
        const std::int64_t classId = db.lastId();
        if (!deleted) {
            for (int s = 0; s < size.studentsPerClass; ++s) {
                sqlite3_bind_int64(addStudent, 1, classId);
                bindText(addStudent, 2, QStringLiteral("Vorname%1").arg(s + 1));
                bindText(addStudent, 3, QStringLiteral("Nachname%1").arg(index));
                bindText(addStudent, 4, QStringLiteral("seed-%1-%2").arg(classId).arg(s));
                db.run(addStudent);
            }
        }
        checkpoints(classId, name, startYear, checkpointCount);
        return classId;
    };

    SchoolYears written;
    // 10 checkpoints over 3 classes become 3, 3 and 4: the running totals 3, 6 and 10 are rounded
    // down and subtracted.
    for (int i = 0; i < size.classes; ++i) {
        // Spread the remainder so that the totals add up exactly.
        const int count = size.checkpoints * (i + 1) / size.classes - size.checkpoints * i / size.classes;
        // The classes to delete are the first ones inserted, and the DELETE below relies on it
        // when it takes the lowest ids.
        const bool deleted = i < size.deletedClasses;
        const std::int64_t id = addOneClass(i, count, deleted);
        if (!deleted && written.firstClassId == 0)
            written.firstClassId = id;
    }
    // The busy class comes on top of size.classes, and its checkpoints on top of size.checkpoints.
    if (size.busyClassCheckpoints > 0)
        written.busyClassId = addOneClass(size.classes, size.busyClassCheckpoints, false);
    // A deleted class is one whose row is gone; its checkpoints stay.
    if (size.deletedClasses > 0) {
        sqlite3_stmt* remove = db.prepare("DELETE FROM school_classes WHERE id IN"
                                          " (SELECT id FROM school_classes ORDER BY id LIMIT ?1)");
        sqlite3_bind_int(remove, 1, size.deletedClasses);
        db.run(remove);
        sqlite3_finalize(remove);
    }
    sqlite3_finalize(addClass);
    sqlite3_finalize(addStudent);
    sqlite3_finalize(addCheckpoint);
    db.exec("COMMIT");
    return written;
}

} // namespace kladdora::testkit
