// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/plain_class_rows.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kladdora::testkit {

namespace {

// Prepares one statement per query when constructed and keeps them in reads_, so that readAll only
// binds, steps and resets. Each query takes the class id as ?1; tables without a class_id of their
// own are reached through subjects, tracks and exams. The connection is either opened here or
// borrowed, and release closes it only in the first case.
const char* const classRowQueries[] = {
    "SELECT * FROM school_classes WHERE id = ?1",
    "SELECT * FROM students WHERE class_id = ?1",
    "SELECT * FROM subjects WHERE class_id = ?1",
    "SELECT * FROM tracks WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
    "SELECT * FROM exams WHERE track_id IN (SELECT t.id FROM tracks t JOIN subjects s ON s.id = t.subject_id"
    " WHERE s.class_id = ?1)",
    "SELECT * FROM grade_entries WHERE exam_id IN (SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id"
    " JOIN subjects s ON s.id = t.subject_id WHERE s.class_id = ?1)",
    "SELECT * FROM term_grades WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
};

} // namespace

PlainClassRows::PlainClassRows(const QString& file)
    : ownsConnection_(true)
{
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is copied first because it belongs to the handle, which exists even after a
        // failed open and must still be closed.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error(message);
    }
    prepare();
}

// ownsConnection_ keeps its default of false, so the owner must keep the connection open for as
// long as this object lives.
PlainClassRows::PlainClassRows(sqlite3* connection)
    : db_(connection)
{
    prepare();
}

PlainClassRows::~PlainClassRows()
{
    release();
}

void PlainClassRows::release()
{
    // Statements go before the connection: sqlite3_close refuses to close one that still has
    // unfinalized statements.
    for (sqlite3_stmt* st : reads_)
        sqlite3_finalize(st);
    reads_.clear();
    if (ownsConnection_)
        sqlite3_close(db_);
    db_ = nullptr;
}

void PlainClassRows::prepare()
{
    for (const char* sql : classRowQueries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            // prepare runs inside a constructor, and a throw there skips the destructor, so the
            // statements prepared so far are released by hand.
            release();
            throw std::runtime_error(message);
        }
        reads_.push_back(st);
    }
}

std::int64_t PlainClassRows::readAll(std::int64_t classId)
{
    std::int64_t sink = 0;
    for (sqlite3_stmt* st : reads_) {
        sqlite3_bind_int64(st, 1, classId);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(st);
            for (int c = 0; c < columns; ++c) {
                // A row of 7, 2.5 and "abc" adds 7 + 2 + 3 = 12; nulls and blobs add nothing.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sink += static_cast<std::int64_t>(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    sink += sqlite3_column_bytes(st, c);
                    break;
                default:
                    break;
                }
            }
        }
        // Makes the statement ready to be bound again on the next call.
        sqlite3_reset(st);
    }
    return sink;
}

} // namespace kladdora::testkit
