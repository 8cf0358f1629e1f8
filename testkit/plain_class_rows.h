// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floor of reading one class: the rows a class snapshot reads (the class,
// its students, subjects, tracks, exams, grade entries and term grades),
// fetched with seven plain statements straight through the sqlite3 C API.
// Every column of every row is read with its natural type; nothing is built.
// For benchmarks that set the program's work next to the least the same
// reads can cost.

#include <QString>

#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kladdora::testkit {

class PlainClassRows {
public:
    // Opens a connection of its own to the database file.
    explicit PlainClassRows(const QString& file);
    // Uses a connection someone else owns (e.g. the database worker's).
    explicit PlainClassRows(sqlite3* connection);
    ~PlainClassRows();
    PlainClassRows(const PlainClassRows&) = delete;
    PlainClassRows& operator=(const PlainClassRows&) = delete;

    sqlite3* connection() const { return db_; }

    // Reads every row of the class; returns a sum of what was read, for the
    // benchmark to keep.
    std::int64_t readAll(std::int64_t classId);

private:
    void prepare();
    void release();

    sqlite3* db_ = nullptr;
    bool ownsConnection_ = false;
    std::vector<sqlite3_stmt*> reads_;
};

} // namespace kladdora::testkit
