// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/row_lookup.h"

#include "data/errors.h"

#include <stdexcept>
#include <string>

namespace kladdora {

namespace {

// Fetches one row, or one integer belonging to it, by id. The exported readers each hand readById
// a row type, a table name and the words for the error; it builds the SELECT from the type's own
// column list and lets the type read the result. The class lookups and the membership checks hand
// singleId a whole statement instead. Both helpers throw when the first step yields no row, so
// callers get a real value or an exception, with no empty result to test for.
template <typename Row>
Row readById(SqlContext& ctx, const char* table, RowMissingError::Row row, const char* what, std::int64_t id)
{
    // SQLite parameters stand for values only, so the column list and table name are joined into
    // the text. The callers pass literals for the table; the id is bound.
    Statement st = ctx.prepare(std::string("SELECT ") + Row::columns + " FROM " + table + " WHERE id = ?1");
    st.bind(1, id);
    if (!st.step())
        throw RowMissingError(row, std::string("No ") + what + " with id " + std::to_string(id));
    return Row::read(st);
}

// The statement must take the id as ?1 and select an integer as its first column.
std::int64_t singleId(SqlContext& ctx, const char* sql, RowMissingError::Row row, const char* what, std::int64_t id)
{
    Statement st = ctx.prepare(sql);
    st.bind(1, id);
    if (!st.step())
        throw RowMissingError(row, std::string("No ") + what + " with id " + std::to_string(id));
    return st.requireInt64(0);
}

} // namespace

SchoolClass readClass(SqlContext& ctx, std::int64_t id)
{
    return readById<SchoolClass>(ctx, "school_classes", RowMissingError::Row::schoolClass, "class", id);
}
Student readStudent(SqlContext& ctx, std::int64_t id)
{
    return readById<Student>(ctx, "students", RowMissingError::Row::student, "student", id);
}
Subject readSubject(SqlContext& ctx, std::int64_t id)
{
    return readById<Subject>(ctx, "subjects", RowMissingError::Row::subject, "subject", id);
}
Track readTrack(SqlContext& ctx, std::int64_t id)
{
    return readById<Track>(ctx, "tracks", RowMissingError::Row::track, "track", id);
}
Exam readExam(SqlContext& ctx, std::int64_t id)
{
    return readById<Exam>(ctx, "exams", RowMissingError::Row::exam, "exam", id);
}

std::int64_t classOfTrack(SqlContext& ctx, std::int64_t trackId)
{
    // An inner join: a track without its subject row yields nothing and is reported as a missing
    // track.
    return singleId(ctx, "SELECT s.class_id FROM tracks t JOIN subjects s ON s.id = t.subject_id WHERE t.id = ?1",
        RowMissingError::Row::track, "track", trackId);
}

std::int64_t classOfExam(SqlContext& ctx, std::int64_t examId)
{
    return singleId(ctx,
        "SELECT s.class_id FROM exams e JOIN tracks t ON t.id = e.track_id JOIN subjects s ON s.id = t.subject_id"
        " WHERE e.id = ?1",
        RowMissingError::Row::exam, "exam", examId);
}

void requireStudentOfClass(SqlContext& ctx, std::int64_t studentId, std::int64_t classId)
{
    // An unknown student already fails here with RowMissingError, so the exception below means
    // that the student exists elsewhere: student 7 of class 2, checked against class 3, gives
    // "Student 7 is not in class 3".
    const std::int64_t owner = singleId(
        ctx, "SELECT class_id FROM students WHERE id = ?1", RowMissingError::Row::student, "student", studentId);
    if (owner != classId)
        throw std::invalid_argument(
            "Student " + std::to_string(studentId) + " is not in class " + std::to_string(classId));
}

void requireSubjectOfClass(SqlContext& ctx, std::int64_t subjectId, std::int64_t classId)
{
    const std::int64_t owner = singleId(
        ctx, "SELECT class_id FROM subjects WHERE id = ?1", RowMissingError::Row::subject, "subject", subjectId);
    if (owner != classId)
        throw std::invalid_argument(
            "Subject " + std::to_string(subjectId) + " is not in class " + std::to_string(classId));
}

} // namespace kladdora
