// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The complete data of one class at one moment: the class row and every row
// that hangs from it. The gradebook is built from a freshly captured
// snapshot, a checkpoint stores one as JSON text, and a restore writes a
// decoded one back with the ids the rows had when it was taken.
//
// Payload (compact JSON, keys in this order):
//   {"format":2,"class":{…},"students":[…],"subjects":[…],"tracks":[…],
//    "exams":[…],"gradeEntries":[…],"termGrades":[…]}
// Each row object is the JSON form of its row type (json_rows.h). Format 1
// payloads come from before students had avatar seeds; they decode with a
// fresh seed for every student.

#include "data/database/app_database.h"
#include "data/database/rows.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kladdora {

// A payload written by a later program version ("Unknown checkpoint format 3").
class UnsupportedFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ClassSnapshot {
    // The payload format this program writes.
    static constexpr int currentFormat = 2;

    SchoolClass schoolClass;
    QList<Student> students;
    QList<Subject> subjects;
    QList<Track> tracks;
    QList<Exam> exams;
    QList<GradeEntry> gradeEntries;
    QList<TermGrade> termGrades;

    // Reads the class and its rows, one query per table in the order of the
    // fields above, each in the database's natural row order. A missing class
    // is a StateError. The context form runs inside the caller's transaction.
    static ClassSnapshot capture(SqlContext& ctx, std::int64_t classId);
    static QFuture<ClassSnapshot> capture(AppDatabase& database, std::int64_t classId);

    // The payload text, format 2; encodeUtf8 gives it in UTF-8, as the
    // database stores it.
    QString encode() const;
    std::string encodeUtf8() const;

    // Reads a payload of format 1 or 2. Throws DamagedDataError (an
    // InvalidDataError) for text that
    // is not a JSON object, a missing or non-integer "format", a missing key,
    // a row its reader rejects, or rows that do not hang together (a student
    // of another class, a grade entry of an exam that is not in the payload);
    // UnsupportedFormatError for a format above 2.
    static ClassSnapshot decode(const QString& text);
    static ClassSnapshot decode(std::string_view utf8);

    // Inserts every row with all its fields, ids included: the class, then
    // students, subjects, tracks, exams, grade entries and term grades. Runs
    // inside the caller's transaction; an id in use or a missing parent is the
    // engine's constraint error.
    void insertInto(SqlContext& ctx) const;

    bool operator==(const ClassSnapshot&) const = default;
};

} // namespace kladdora
