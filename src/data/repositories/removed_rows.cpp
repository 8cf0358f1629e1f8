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
    Statement st = ctx.prepare(std::string("SELECT ") + Row::columns + " FROM " + table + " WHERE " + where);
    st.bind(1, id);
    QList<Row> rows;
    while (st.step())
        rows.append(Row::read(st));
    return rows;
}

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
    void require(const char* table, const char* what, std::int64_t id, const QSet<std::int64_t>& restored)
    {
        if (restored.contains(id))
            return;
        QSet<std::int64_t>& checked = checked_[table];
        if (checked.contains(id))
            return;
        if (!exists(ctx_, table, id))
            throw StateError(std::string("No ") + what + " with id " + std::to_string(id));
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
    for (const Row& row : rows)
        insert(ctx, toPatch(row));
}

} // namespace

RemovedRows RemovedRows::ofClass(SqlContext& ctx, std::int64_t classId)
{
    ClassSnapshot snapshot = ClassSnapshot::capture(ctx, classId);
    RemovedRows rows;
    rows.classId = classId;
    rows.schoolClass = std::move(snapshot.schoolClass);
    rows.students = std::move(snapshot.students);
    rows.subjects = std::move(snapshot.subjects);
    rows.tracks = std::move(snapshot.tracks);
    rows.exams = std::move(snapshot.exams);
    rows.gradeEntries = std::move(snapshot.gradeEntries);
    rows.termGrades = std::move(snapshot.termGrades);
    return rows;
}

RemovedRows RemovedRows::ofStudent(SqlContext& ctx, std::int64_t studentId)
{
    RemovedRows rows;
    const Student student = readStudent(ctx, studentId);
    rows.classId = student.classId;
    rows.students = {student};
    rows.gradeEntries = readWhere<GradeEntry>(ctx, "grade_entries", "student_id = ?1", studentId);
    rows.termGrades = readWhere<TermGrade>(ctx, "term_grades", "student_id = ?1", studentId);
    return rows;
}

RemovedRows RemovedRows::ofSubject(SqlContext& ctx, std::int64_t subjectId)
{
    RemovedRows rows;
    const Subject subject = readSubject(ctx, subjectId);
    rows.classId = subject.classId;
    rows.subjects = {subject};
    rows.tracks = readWhere<Track>(ctx, "tracks", "subject_id = ?1", subjectId);
    rows.exams = readWhere<Exam>(ctx, "exams", "track_id IN (SELECT id FROM tracks WHERE subject_id = ?1)", subjectId);
    rows.gradeEntries = readWhere<GradeEntry>(ctx, "grade_entries",
        "exam_id IN (SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id WHERE t.subject_id = ?1)", subjectId);
    rows.termGrades = readWhere<TermGrade>(ctx, "term_grades", "subject_id = ?1", subjectId);
    return rows;
}

RemovedRows RemovedRows::ofTrack(SqlContext& ctx, std::int64_t trackId)
{
    RemovedRows rows;
    rows.classId = classOfTrack(ctx, trackId);
    rows.tracks = {readTrack(ctx, trackId)};
    rows.exams = readWhere<Exam>(ctx, "exams", "track_id = ?1", trackId);
    rows.gradeEntries
        = readWhere<GradeEntry>(ctx, "grade_entries", "exam_id IN (SELECT id FROM exams WHERE track_id = ?1)", trackId);
    return rows;
}

RemovedRows RemovedRows::ofExam(SqlContext& ctx, std::int64_t examId)
{
    RemovedRows rows;
    rows.classId = classOfExam(ctx, examId);
    rows.exams = {readExam(ctx, examId)};
    rows.gradeEntries = readWhere<GradeEntry>(ctx, "grade_entries", "exam_id = ?1", examId);
    return rows;
}

void RemovedRows::insertInto(SqlContext& ctx) const
{
    // Everything is checked before the first insert, so a refused restore
    // reports what is wrong in words instead of a constraint's name.
    Parents parents(ctx);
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
        parents.require("school_classes", "class", r.classId, classes);
        requireFree(ctx, "students", "Student", r.id);
    }
    for (const Subject& r : subjects) {
        parents.require("school_classes", "class", r.classId, classes);
        requireFree(ctx, "subjects", "Subject", r.id);
    }
    for (const Track& r : tracks) {
        parents.require("subjects", "subject", r.subjectId, subjectIds);
        requireFree(ctx, "tracks", "Track", r.id);
    }
    for (const Exam& r : exams) {
        parents.require("tracks", "track", r.trackId, trackIds);
        requireFree(ctx, "exams", "Exam", r.id);
    }
    for (const GradeEntry& r : gradeEntries) {
        parents.require("exams", "exam", r.examId, examIds);
        parents.require("students", "student", r.studentId, studentIds);
    }
    for (const TermGrade& r : termGrades) {
        parents.require("students", "student", r.studentId, studentIds);
        parents.require("subjects", "subject", r.subjectId, subjectIds);
    }

    if (schoolClass) {
        // A whole class: the snapshot's insert, one statement per table.
        ClassSnapshot {*schoolClass, students, subjects, tracks, exams, gradeEntries, termGrades}.insertInto(ctx);
        return;
    }
    insertAll(ctx, students);
    insertAll(ctx, subjects);
    insertAll(ctx, tracks);
    insertAll(ctx, exams);
    insertAll(ctx, gradeEntries);
    insertAll(ctx, termGrades);
}

} // namespace kladdora
