// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The only writer of `exams`, `grade_entries` and `term_grades`. Every write
// runs through ClassWriter::write of the class that owns the exam (through its
// track and subject) or, for term grades, of the class the caller names.
//
// Each operation also has a form that takes a SqlContext: the same write for
// a caller that already runs inside ClassWriter::write of the right class
// (batch tools, fixtures). Those forms check everything the async forms check.

#include "data/checkpoints/class_writer.h"
#include "data/database/app_database.h"
#include "data/database/rows.h"
#include "data/repositories/removed_rows.h"
#include "domain/grade.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace kladdora {

// One result of a batch write: a direct grade, points, or nothing (the entry
// is removed).
struct ExamResult {
    std::int64_t studentId = 0;
    std::variant<std::monostate, Grade, double> value;
    bool operator==(const ExamResult&) const = default;
};

class ExamRepository {
public:
    ExamRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer);

    // The name proposed for a new exam of the track: the largest whole number
    // among the trimmed exam names (other names count as 0), at least 0, plus
    // one ("1" for a track without numbered exams). Reads only.
    static QString nextName(SqlContext& ctx, std::int64_t trackId);
    QFuture<QString> nextName(std::int64_t trackId) const;

    // A new exam graded directly, created now; answers its id.
    static std::int64_t create(SqlContext& ctx, std::int64_t trackId, const QDateTime& date, const QString& name);
    QFuture<std::int64_t> create(std::int64_t trackId, const QDateTime& date, const QString& name);
    // Sets name and date only.
    static void update(SqlContext& ctx, std::int64_t examId, const QDateTime& date, const QString& name);
    QFuture<void> update(std::int64_t examId, const QDateTime& date, const QString& name);
    // Deletes the exam with its grade entries; answers what was deleted, for
    // restoreRemoved.
    static RemovedRows remove(SqlContext& ctx, std::int64_t examId);
    QFuture<RemovedRows> remove(std::int64_t examId);
    // Puts back what remove deleted, in one transaction of the class; fails
    // (writing nothing) when the track or a graded student is gone, or when
    // the exam's id is in use again.
    static void restoreRemoved(SqlContext& ctx, const RemovedRows& rows);
    QFuture<void> restoreRemoved(const RemovedRows& rows);

    // A direct grade (state graded, grade, tendency offset, no points); none
    // deletes the entry. The exam's mode is not checked.
    static void setGrade(
        SqlContext& ctx, std::int64_t examId, std::int64_t studentId, const std::optional<Grade>& grade);
    QFuture<void> setGrade(std::int64_t examId, std::int64_t studentId, const std::optional<Grade>& grade);
    // Points turned into a grade by the exam's key (tendency 0); none deletes
    // the entry. Fails with StateError "Exam is not in points mode" unless the
    // exam is in points mode with total points and bounds, and with
    // std::invalid_argument unless 0 <= points <= total in half steps.
    static void setPoints(
        SqlContext& ctx, std::int64_t examId, std::int64_t studentId, const std::optional<double>& points);
    QFuture<void> setPoints(std::int64_t examId, std::int64_t studentId, const std::optional<double>& points);
    // Several results in one transaction, each checked as setGrade or
    // setPoints check it: either all are written or, when one fails, none.
    static void setResults(SqlContext& ctx, std::int64_t examId, const QList<ExamResult>& results);
    QFuture<void> setResults(std::int64_t examId, const QList<ExamResult>& results);
    // True writes an absence (clearing grade and points); false deletes the entry.
    static void setAbsent(SqlContext& ctx, std::int64_t examId, std::int64_t studentId, bool absent);
    QFuture<void> setAbsent(std::int64_t examId, std::int64_t studentId, bool absent);

    // A new grading key: checked ("Invalid distribution: " + code), stored,
    // and every entry with points re-graded, its points lowered to the new
    // total where they exceed it. The mode is not changed.
    static void setDistribution(SqlContext& ctx, std::int64_t examId, const QList<double>& bounds, double totalPoints);
    QFuture<void> setDistribution(std::int64_t examId, const QList<double>& bounds, double totalPoints);
    // Deletes the graded entries (absences stay) and sets mode points with
    // this key, unchecked.
    static void switchToPoints(SqlContext& ctx, std::int64_t examId, const QList<double>& bounds, double totalPoints);
    QFuture<void> switchToPoints(std::int64_t examId, const QList<double>& bounds, double totalPoints);
    // Clears the points of every entry (their grades stay) and the key, and
    // sets mode direct.
    static void switchToDirect(SqlContext& ctx, std::int64_t examId);
    QFuture<void> switchToDirect(std::int64_t examId);

    // Sets the explicit term grade 1..6 (std::invalid_argument otherwise), or
    // with none deletes it so the suggestion applies again. Student and
    // subject must belong to the class.
    static void setTermGrade(SqlContext& ctx, std::int64_t classId, std::int64_t studentId, std::int64_t subjectId,
        Term term, const std::optional<std::int64_t>& grade);
    QFuture<void> setTermGrade(std::int64_t classId, std::int64_t studentId, std::int64_t subjectId, Term term,
        const std::optional<std::int64_t>& grade);

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ClassWriter> writer_;
};

} // namespace kladdora
