// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/exam_repository.h"

#include "data/database/partial_rows.h"
#include "data/errors.h"
#include "data/repositories/row_lookup.h"
#include "domain/distribution.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kladdora {

namespace {

// Stores exams, their results and the term grades. The writing methods that return a future run
// their static overload inside a ClassWriter write; the lookup built here tells the writer, from
// within that write, which class an exam belongs to. The static overloads take an open SqlContext,
// so several can share one transaction. Results pass through prepareResult, and points are turned
// into grades with the exam's own key, so a new key grades the stored points again.
auto classOfExamId(std::int64_t examId)
{
    return [examId](SqlContext& ctx) { return classOfExam(ctx, examId); };
}

std::span<const double> span(const QList<double>& list)
{
    // The span only points into the list, so the list must outlive it and stay unmodified while it
    // is in use.
    return {list.constData(), static_cast<std::size_t>(list.size())};
}

std::string numberText(double value)
{
    // QString::number leaves out trailing zeros, so a message shows 2.5 where std::to_string would
    // give 2.500000.
    return QString::number(value).toStdString();
}

void writeEntry(SqlContext& ctx, std::int64_t examId, std::int64_t studentId, GradeState state,
    std::optional<std::int64_t> grade, std::int64_t tendency, std::optional<double> points)
{
    // insertOrUpdate lets a new result replace the student's earlier one for this exam. State,
    // grade, tendency and points are all passed, so nothing of the old result lingers beside the
    // new.
    insert(ctx, GradeEntryPatch {examId, studentId, state, grade, tendency, points, {}}, InsertMode::insertOrUpdate);
}

void deleteEntry(SqlContext& ctx, std::int64_t examId, std::int64_t studentId)
{
    Statement st = ctx.prepare("DELETE FROM grade_entries WHERE exam_id = ?1 AND student_id = ?2");
    st.bind(1, examId);
    st.bind(2, studentId);
    st.run();
}

// Checks the exam and the student before a result is written; answers the exam.
Exam prepareResult(SqlContext& ctx, std::int64_t examId, std::int64_t studentId)
{
    // Throws for a missing exam or for a student of another class, so callers can write the entry
    // without further checks.
    const Exam exam = readExam(ctx, examId);
    requireStudentOfClass(ctx, studentId, classOfExam(ctx, examId));
    return exam;
}

void updateExam(SqlContext& ctx, std::int64_t examId, const ExamPatch& values)
{
    // The number of updated rows is not looked at, so a missing exam would go unnoticed here.
    // Callers must run readExam first.
    updateRows(ctx, ExamPatch::table, values.columns(), "id = ?", {examId});
}

} // namespace

ExamRepository::ExamRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer)
    : database_(std::move(database))
    , writer_(std::move(writer))
{
}

QString ExamRepository::nextName(SqlContext& ctx, std::int64_t trackId)
{
    Statement st = ctx.prepare("SELECT name FROM exams WHERE track_id = ?1");
    st.bind(1, trackId);
    // Starting at 0 makes "1" the proposal for a track without numbered exams, and keeps negative
    // numbers from counting.
    std::int64_t highest = 0;
    while (st.step()) {
        bool ok = false;
        // Only names that are whole numbers count. With the names "3", " 12 " and "Test 40" the
        // highest is 12 and the proposal is "13".
        const std::int64_t number = st.requireText(0).trimmed().toLongLong(&ok, 10);
        if (ok)
            highest = std::max(highest, number);
    }
    // A name of the largest 64-bit number has no successor; propose it again.
    return QString::number(highest == std::numeric_limits<std::int64_t>::max() ? highest : highest + 1);
}

QFuture<QString> ExamRepository::nextName(std::int64_t trackId) const
{
    return database_->run([trackId](SqlContext& ctx) { return nextName(ctx, trackId); });
}

std::int64_t ExamRepository::create(SqlContext& ctx, std::int64_t trackId, const QDateTime& date, const QString& name)
{
    // Called for its check alone: a missing track fails before the exam row is inserted.
    readTrack(ctx, trackId);
    ExamPatch row;
    row.trackId = trackId;
    row.name = name;
    row.date = date;
    row.createdAt = QDateTime::currentDateTime();
    return insert(ctx, row);
}

QFuture<std::int64_t> ExamRepository::create(std::int64_t trackId, const QDateTime& date, const QString& name)
{
    return writer_->writeFor([trackId](SqlContext& ctx) { return classOfTrack(ctx, trackId); },
        [trackId, date, name](SqlContext& ctx) { return create(ctx, trackId, date, name); });
}

void ExamRepository::update(SqlContext& ctx, std::int64_t examId, const QDateTime& date, const QString& name)
{
    readExam(ctx, examId);
    ExamPatch values;
    // Only assigned fields reach the UPDATE, so mode, total points and bounds keep their values.
    values.name = name;
    values.date = date;
    updateExam(ctx, examId, values);
}

QFuture<void> ExamRepository::update(std::int64_t examId, const QDateTime& date, const QString& name)
{
    return writer_->writeFor(
        classOfExamId(examId), [examId, date, name](SqlContext& ctx) { update(ctx, examId, date, name); });
}

RemovedRows ExamRepository::remove(SqlContext& ctx, std::int64_t examId)
{
    // Reads the exam's rows while they still exist; after the DELETE there would be nothing left
    // to hand back.
    RemovedRows removed = RemovedRows::ofExam(ctx, examId);
    Statement st = ctx.prepare("DELETE FROM exams WHERE id = ?1");
    st.bind(1, examId);
    st.run();
    return removed;
}

QFuture<RemovedRows> ExamRepository::remove(std::int64_t examId)
{
    return writer_->writeFor(classOfExamId(examId), [examId](SqlContext& ctx) { return remove(ctx, examId); });
}

void ExamRepository::restoreRemoved(SqlContext& ctx, const RemovedRows& rows)
{
    rows.insertInto(ctx);
}

QFuture<void> ExamRepository::restoreRemoved(const RemovedRows& rows)
{
    // The class id comes from the removed rows, because the exam is gone and classOfExamId could
    // not look it up.
    return writer_->write(rows.classId, [rows](SqlContext& ctx) { restoreRemoved(ctx, rows); });
}

void ExamRepository::setGrade(
    SqlContext& ctx, std::int64_t examId, std::int64_t studentId, const std::optional<Grade>& grade)
{
    prepareResult(ctx, examId, studentId);
    if (!grade) {
        deleteEntry(ctx, examId, studentId);
        return;
    }
    // Storing no points takes the entry out of later re-grading, since setDistribution picks up
    // only entries that have points.
    writeEntry(
        ctx, examId, studentId, GradeState::graded, grade->value(), tendencyOffset(grade->tendency()), std::nullopt);
}

QFuture<void> ExamRepository::setGrade(std::int64_t examId, std::int64_t studentId, const std::optional<Grade>& grade)
{
    return writer_->writeFor(classOfExamId(examId), [=](SqlContext& ctx) { setGrade(ctx, examId, studentId, grade); });
}

void ExamRepository::setPoints(
    SqlContext& ctx, std::int64_t examId, std::int64_t studentId, const std::optional<double>& points)
{
    const Exam exam = prepareResult(ctx, examId, studentId);
    // Clearing is handled before the mode check, so it works for an exam in either mode.
    if (!points) {
        deleteEntry(ctx, examId, studentId);
        return;
    }
    if (exam.mode != GradingMode::points || !exam.totalPoints || !exam.bounds)
        throw StateError("Exam is not in points mode");
    const double value = *points;
    // The condition is written as a negated whole so that NaN is refused too, as every comparison
    // with NaN is false. With a total of 20, 7.5 passes while 20.5 and -0.5 throw.
    if (!(value >= 0 && value <= *exam.totalPoints && isHalfStep(value)))
        throw std::invalid_argument("Invalid points: " + numberText(value));
    // The key is built from the stored bounds each time. If they form no valid key, validate is
    // asked again only to name the reason in the error.
    const auto key = Distribution::tryMake(span(*exam.bounds), *exam.totalPoints);
    if (!key)
        throw StateError("Exam has an invalid grading key: "
            + errorCode(*Distribution::validate(span(*exam.bounds), *exam.totalPoints)).toStdString());
    // The points are kept next to the grade derived from them, so a later key can grade them
    // afresh. The tendency is 0 because the key yields just a grade.
    writeEntry(ctx, examId, studentId, GradeState::graded, key->gradeFor(value), 0, value);
}

QFuture<void> ExamRepository::setPoints(
    std::int64_t examId, std::int64_t studentId, const std::optional<double>& points)
{
    return writer_->writeFor(
        classOfExamId(examId), [=](SqlContext& ctx) { setPoints(ctx, examId, studentId, points); });
}

void ExamRepository::setResults(SqlContext& ctx, std::int64_t examId, const QList<ExamResult>& results)
{
    // Results are applied in list order, so the last one counts if a student appears twice. Any
    // invalid result throws and ends the loop, which fails the whole write.
    for (const ExamResult& result : results) {
        if (const auto* grade = std::get_if<Grade>(&result.value))
            setGrade(ctx, examId, result.studentId, *grade);
        else if (const auto* points = std::get_if<double>(&result.value))
            setPoints(ctx, examId, result.studentId, *points);
        else
            setGrade(ctx, examId, result.studentId, std::nullopt);
    }
}

QFuture<void> ExamRepository::setResults(std::int64_t examId, const QList<ExamResult>& results)
{
    return writer_->writeFor(classOfExamId(examId), [=](SqlContext& ctx) { setResults(ctx, examId, results); });
}

void ExamRepository::setAbsent(SqlContext& ctx, std::int64_t examId, std::int64_t studentId, bool absent)
{
    prepareResult(ctx, examId, studentId);
    // Marking a student absent overwrites an earlier grade and its points. Taking the mark back
    // deletes the entry and does not bring that grade back.
    if (absent)
        writeEntry(ctx, examId, studentId, GradeState::absent, std::nullopt, 0, std::nullopt);
    else
        deleteEntry(ctx, examId, studentId);
}

QFuture<void> ExamRepository::setAbsent(std::int64_t examId, std::int64_t studentId, bool absent)
{
    return writer_->writeFor(
        classOfExamId(examId), [=](SqlContext& ctx) { setAbsent(ctx, examId, studentId, absent); });
}

void ExamRepository::setDistribution(
    SqlContext& ctx, std::int64_t examId, const QList<double>& bounds, double totalPoints)
{
    // Validation comes before any database access, and it is what allows the result of tryMake to
    // be dereferenced below.
    if (const auto error = Distribution::validate(span(bounds), totalPoints))
        throw std::invalid_argument("Invalid distribution: " + errorCode(*error).toStdString());
    const Distribution key = *Distribution::tryMake(span(bounds), totalPoints);
    readExam(ctx, examId);

    ExamPatch values;
    values.totalPoints = std::optional(totalPoints);
    values.bounds = std::optional(bounds);
    updateExam(ctx, examId, values);

    // Re-grade every entry that has points with the new key.
    std::vector<std::pair<std::int64_t, double>> entries;
    {
        // The entries are collected first because writeEntry changes the same table this query
        // reads.
        Statement st
            = ctx.prepare("SELECT student_id, points FROM grade_entries WHERE exam_id = ?1 AND points IS NOT NULL");
        st.bind(1, examId);
        while (st.step())
            entries.emplace_back(st.requireInt64(0), st.requireReal(1));
    }
    for (const auto& [studentId, oldPoints] : entries) {
        // Points above a lowered total are capped, and the capped value is stored. When the total
        // drops from 30 to 24, an entry of 27 becomes 24 and stays 24 if the total is raised
        // again, while 20 is unchanged.
        const double points = std::min(oldPoints, totalPoints);
        writeEntry(ctx, examId, studentId, GradeState::graded, key.gradeFor(points), 0, points);
    }
}

QFuture<void> ExamRepository::setDistribution(std::int64_t examId, const QList<double>& bounds, double totalPoints)
{
    return writer_->writeFor(
        classOfExamId(examId), [=](SqlContext& ctx) { setDistribution(ctx, examId, bounds, totalPoints); });
}

void ExamRepository::switchToPoints(
    SqlContext& ctx, std::int64_t examId, const QList<double>& bounds, double totalPoints)
{
    readExam(ctx, examId);
    {
        // Grades entered directly have no points that a key could grade, so graded entries go.
        // Absent entries stay, as they do not depend on the mode.
        Statement st = ctx.prepare("DELETE FROM grade_entries WHERE exam_id = ?1 AND state = ?2");
        st.bind(1, examId);
        st.bind(2, toName(GradeState::graded));
        st.run();
    }
    ExamPatch values;
    values.mode = GradingMode::points;
    values.totalPoints = std::optional(totalPoints);
    values.bounds = std::optional(bounds);
    updateExam(ctx, examId, values);
}

QFuture<void> ExamRepository::switchToPoints(std::int64_t examId, const QList<double>& bounds, double totalPoints)
{
    return writer_->writeFor(
        classOfExamId(examId), [=](SqlContext& ctx) { switchToPoints(ctx, examId, bounds, totalPoints); });
}

void ExamRepository::switchToDirect(SqlContext& ctx, std::int64_t examId)
{
    readExam(ctx, examId);
    {
        // Only the points are dropped; grades already derived from them remain as direct grades.
        Statement st = ctx.prepare("UPDATE grade_entries SET points = NULL WHERE exam_id = ?1");
        st.bind(1, examId);
        st.run();
    }
    ExamPatch values;
    values.mode = GradingMode::direct;
    // Assigning an empty optional writes NULL to the column. Leaving the field unassigned would
    // keep the old total and bounds.
    values.totalPoints = std::optional<double>();
    values.bounds = std::optional<QList<double>>();
    updateExam(ctx, examId, values);
}

QFuture<void> ExamRepository::switchToDirect(std::int64_t examId)
{
    return writer_->writeFor(classOfExamId(examId), [examId](SqlContext& ctx) { switchToDirect(ctx, examId); });
}

void ExamRepository::setTermGrade(SqlContext& ctx, std::int64_t classId, std::int64_t studentId, std::int64_t subjectId,
    Term term, const std::optional<std::int64_t>& grade)
{
    // Grades run from 1 to 6, so 0 and 7 are refused before the database is touched. An empty
    // grade passes and means delete.
    if (grade && (*grade < 1 || *grade > 6))
        throw std::invalid_argument("Invalid grade: " + std::to_string(*grade));
    // The class id comes from the caller and is also the class the writer covers, so both student
    // and subject must belong to it.
    requireStudentOfClass(ctx, studentId, classId);
    requireSubjectOfClass(ctx, subjectId, classId);
    if (!grade) {
        // Deleting a term grade that was never set matches no row and is not an error.
        Statement st = ctx.prepare("DELETE FROM term_grades WHERE student_id = ?1 AND subject_id = ?2 AND term = ?3");
        st.bind(1, studentId);
        st.bind(2, subjectId);
        st.bind(3, toName(term));
        st.run();
        return;
    }
    // Replaces an existing grade for the same student, subject and term.
    insert(ctx, TermGradePatch {studentId, subjectId, term, *grade, {}}, InsertMode::insertOrUpdate);
}

QFuture<void> ExamRepository::setTermGrade(std::int64_t classId, std::int64_t studentId, std::int64_t subjectId,
    Term term, const std::optional<std::int64_t>& grade)
{
    return writer_->write(
        classId, [=](SqlContext& ctx) { setTermGrade(ctx, classId, studentId, subjectId, term, grade); });
}

} // namespace kladdora
