// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/removed_rows.h"

#include "data/checkpoints/class_snapshot.h"
#include "data/database/partial_rows.h"
#include "data/errors.h"
#include "data/repositories/row_lookup.h"

#include <QSet>

#include <map>
#include <string>

namespace kladdora {

namespace {

// The rows of `table` matching `where`, whose only parameter is ?1 = `id`.
// `table` and `where` are fixed texts of this file.
template <typename Row> QList<Row> readWhere(SqlContext& ctx, const char* table, const char* where, std::int64_t id)
{
    // Row::columns sets the column order that Row::read relies on, so `table` must be the table of
    // that row type.
    Statement st = ctx.prepare(std::string("SELECT ") + Row::columns + " FROM " + table + " WHERE " + where);
    st.bind(1, id);
    QList<Row> rows;
    while (st.step())
        rows.append(Row::read(st));
    return rows;
}

// Like readWhere for the two tables without an id column, with each row's
// rowid: the rowid gives the rows' order, which a restore keeps.
template <typename Row>
void readWithRowids(SqlContext& ctx, const char* table, const char* where, std::int64_t id, QList<Row>& rows,
    QList<std::int64_t>& rowids)
{
    Statement st = ctx.prepare(std::string("SELECT rowid, ") + Row::columns + " FROM " + table + " WHERE " + where);
    st.bind(1, id);
    while (st.step()) {
        // Column 0 is the rowid, so the row's own columns start at 1, the offset given to
        // Row::read. Appending to both lists in the same turn keeps them matched index by index.
        rowids.append(st.requireInt64(0));
        rows.append(Row::read(st, 1));
    }
}

// Numbering starts at 2 because insertWithRowids binds the rowid to ?1. The order must follow
// GradeEntry::columns, which names the columns of that INSERT.
void bindRow(Statement& st, const GradeEntry& r)
{
    st.bind(2, r.examId)
        .bind(3, r.studentId)
        .bind(4, toName(r.state))
        .bind(5, r.grade)
        .bind(6, r.tendency)
        .bind(7, r.points);
}
// Same layout as for grade entries: four values at ?2 to ?5, in the order of TermGrade::columns.
void bindRow(Statement& st, const TermGrade& r)
{
    st.bind(2, r.studentId).bind(3, r.subjectId).bind(4, toName(r.term)).bind(5, r.grade);
}

// The rows with their rowids through one prepared statement: a class has
// thousands of grade entries.
template <typename Row>
void insertWithRowids(
    SqlContext& ctx, const char* table, int columnCount, const QList<Row>& rows, const QList<std::int64_t>& rowids)
{
    if (rows.isEmpty())
        return;
    // One placeholder for the rowid plus one per column: a columnCount of 4 gives five, ?1 to ?5.
    std::string params = "?";
    for (int i = 0; i < columnCount; ++i)
        params += ", ?";
    Statement st
        = ctx.prepare(std::string("INSERT INTO ") + table + " (rowid, " + Row::columns + ") VALUES (" + params + ")");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // SQLite accepts new bindings only after a reset of a statement that has run. Each turn
        // then binds every parameter again, so no value carries over from the row before.
        st.reset();
        st.bind(1, rowids.at(i));
        bindRow(st, rows.at(i));
        st.run();
    }
}

// Works only for tables with an id column, so not for grade entries or term grades.
bool exists(SqlContext& ctx, const char* table, std::int64_t id)
{
    Statement st = ctx.prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ?1");
    st.bind(1, id);
    return st.step();
}

// The rows the restored rows point to outside themselves: each must still
// exist. Each distinct id is looked up once.
class Parents {
public:
    explicit Parents(SqlContext& ctx)
        : ctx_(ctx)
    {
    }
    // Looks in the cheapest place first: the rows being restored, then the ids already confirmed,
    // then the database.
    void require(RowMissingError::Row row, const char* table, const char* what, std::int64_t id,
        const QSet<std::int64_t>& restored)
    {
        // A parent that comes back in the same restore counts as present, although it is not
        // inserted yet.
        if (restored.contains(id))
            return;
        // Kept per table, because the same number can be an id in several tables: finding student
        // 3 says nothing about exam 3.
        QSet<std::int64_t>& checked = checked_[table];
        if (checked.contains(id))
            return;
        if (!exists(ctx_, table, id))
            throw RowMissingError(row, std::string("No ") + what + " with id " + std::to_string(id));
        // Reached only when the row was found, so the set holds confirmed ids only.
        checked.insert(id);
    }

private:
    SqlContext& ctx_;
    std::map<std::string, QSet<std::int64_t>> checked_;
};

// A restored row's id must still be free.
void requireFree(SqlContext& ctx, const char* table, const char* what, std::int64_t id)
{
    if (exists(ctx, table, id))
        throw StateError(std::string(what) + " " + std::to_string(id) + " exists already");
}

template <typename Row> QSet<std::int64_t> idsOf(const QList<Row>& rows)
{
    QSet<std::int64_t> ids;
    for (const Row& row : rows)
        ids.insert(row.id);
    return ids;
}

// Each row with all its fields, ids included.
template <typename Row> void insertAll(SqlContext& ctx, const QList<Row>& rows)
{
    // The patch carries the old id, so child rows that refer to it fit again without being
    // rewritten.
    for (const Row& row : rows)
        insert(ctx, toPatch(row));
}

} // namespace

RemovedRows RemovedRows::ofClass(SqlContext& ctx, std::int64_t classId)
{
    // The snapshot supplies the class and its id-bearing rows; the two tables without an id are
    // read separately below, as they need their rowids.
    ClassSnapshot snapshot = ClassSnapshot::capture(ctx, classId);
    RemovedRows rows;
    rows.classId = classId;
    rows.schoolClass = std::move(snapshot.schoolClass);
    rows.students = std::move(snapshot.students);
    rows.subjects = std::move(snapshot.subjects);
    rows.tracks = std::move(snapshot.tracks);
    rows.exams = std::move(snapshot.exams);
    readWithRowids(ctx, "grade_entries",
        "exam_id IN (SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id"
        " JOIN subjects s ON s.id = t.subject_id WHERE s.class_id = ?1)",
        classId, rows.gradeEntries, rows.gradeEntryRowids);
    // Term grades are reached through the students of the class, grade entries above through its
    // subjects, tracks and exams.
    readWithRowids(ctx, "term_grades", "student_id IN (SELECT id FROM students WHERE class_id = ?1)", classId,
        rows.termGrades, rows.termGradeRowids);
    return rows;
}

// Exams, subjects and tracks stay empty: they outlive a student, and insertInto later looks them
// up as outside parents.
RemovedRows RemovedRows::ofStudent(SqlContext& ctx, std::int64_t studentId)
{
    RemovedRows rows;
    const Student student = readStudent(ctx, studentId);
    rows.classId = student.classId;
    rows.students = {student};
    readWithRowids(ctx, "grade_entries", "student_id = ?1", studentId, rows.gradeEntries, rows.gradeEntryRowids);
    readWithRowids(ctx, "term_grades", "student_id = ?1", studentId, rows.termGrades, rows.termGradeRowids);
    return rows;
}

// Collects downwards from the subject: its tracks, their exams and the entries of those, plus the
// term grades given in the subject.
RemovedRows RemovedRows::ofSubject(SqlContext& ctx, std::int64_t subjectId)
{
    RemovedRows rows;
    const Subject subject = readSubject(ctx, subjectId);
    rows.classId = subject.classId;
    rows.subjects = {subject};
    rows.tracks = readWhere<Track>(ctx, "tracks", "subject_id = ?1", subjectId);
    rows.exams = readWhere<Exam>(ctx, "exams", "track_id IN (SELECT id FROM tracks WHERE subject_id = ?1)", subjectId);
    readWithRowids(ctx, "grade_entries",
        "exam_id IN (SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id WHERE t.subject_id = ?1)", subjectId,
        rows.gradeEntries, rows.gradeEntryRowids);
    readWithRowids(ctx, "term_grades", "subject_id = ?1", subjectId, rows.termGrades, rows.termGradeRowids);
    return rows;
}

RemovedRows RemovedRows::ofTrack(SqlContext& ctx, std::int64_t trackId)
{
    RemovedRows rows;
    // A track row names only its subject, so the class has to be looked up.
    rows.classId = classOfTrack(ctx, trackId);
    rows.tracks = {readTrack(ctx, trackId)};
    rows.exams = readWhere<Exam>(ctx, "exams", "track_id = ?1", trackId);
    readWithRowids(ctx, "grade_entries", "exam_id IN (SELECT id FROM exams WHERE track_id = ?1)", trackId,
        rows.gradeEntries, rows.gradeEntryRowids);
    // Term grades stay empty, since they hang on student and subject rather than on a track.
    return rows;
}

RemovedRows RemovedRows::ofExam(SqlContext& ctx, std::int64_t examId)
{
    RemovedRows rows;
    rows.classId = classOfExam(ctx, examId);
    rows.exams = {readExam(ctx, examId)};
    readWithRowids(ctx, "grade_entries", "exam_id = ?1", examId, rows.gradeEntries, rows.gradeEntryRowids);
    return rows;
}

// Opens no transaction itself, so the caller's must undo the inserts if one of them fails midway.
// The checkpoint fields are not written here.
void RemovedRows::insertInto(SqlContext& ctx) const
{
    // Everything is checked before the first insert, so a refused restore
    // reports what is wrong in words instead of a constraint's name.
    Parents parents(ctx);
    // Stays empty unless the class itself comes back. Restoring only student 7 of class 3
    // therefore looks class 3 up in the database, while restoring the whole class finds it in this
    // set.
    QSet<std::int64_t> classes;
    if (schoolClass) {
        requireFree(ctx, "school_classes", "Class", schoolClass->id);
        classes.insert(schoolClass->id);
    }
    const QSet<std::int64_t> studentIds = idsOf(students);
    const QSet<std::int64_t> subjectIds = idsOf(subjects);
    const QSet<std::int64_t> trackIds = idsOf(tracks);
    const QSet<std::int64_t> examIds = idsOf(exams);
    for (const Student& r : students) {
        parents.require(RowMissingError::Row::schoolClass, "school_classes", "class", r.classId, classes);
        requireFree(ctx, "students", "Student", r.id);
    }
    for (const Subject& r : subjects) {
        parents.require(RowMissingError::Row::schoolClass, "school_classes", "class", r.classId, classes);
        requireFree(ctx, "subjects", "Subject", r.id);
    }
    for (const Track& r : tracks) {
        parents.require(RowMissingError::Row::subject, "subjects", "subject", r.subjectId, subjectIds);
        requireFree(ctx, "tracks", "Track", r.id);
    }
    for (const Exam& r : exams) {
        parents.require(RowMissingError::Row::track, "tracks", "track", r.trackId, trackIds);
        requireFree(ctx, "exams", "Exam", r.id);
    }
    // When a track is restored, the exams are found in examIds but the students must still be in
    // the database. A student with entries in five exams is looked up once.
    for (const GradeEntry& r : gradeEntries) {
        parents.require(RowMissingError::Row::exam, "exams", "exam", r.examId, examIds);
        parents.require(RowMissingError::Row::student, "students", "student", r.studentId, studentIds);
    }
    // A term grade has two parents, and either may lie outside: after a subject deletion it is the
    // student, after a student deletion the subject.
    for (const TermGrade& r : termGrades) {
        parents.require(RowMissingError::Row::student, "students", "student", r.studentId, studentIds);
        parents.require(RowMissingError::Row::subject, "subjects", "subject", r.subjectId, subjectIds);
    }

    // From here on the order matters: each row goes in after the rows it refers to, so foreign
    // keys checked per statement hold.
    if (schoolClass)
        insert(ctx, toPatch(*schoolClass));
    insertAll(ctx, students);
    insertAll(ctx, subjects);
    insertAll(ctx, tracks);
    insertAll(ctx, exams);
    // The 6, like the 4 below, must equal the number of columns in the row type and of values its
    // bindRow sets after the rowid.
    insertWithRowids(ctx, "grade_entries", 6, gradeEntries, gradeEntryRowids);
    insertWithRowids(ctx, "term_grades", 4, termGrades, termGradeRowids);
}

} // namespace kladdora
