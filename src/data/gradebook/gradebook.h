// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-memory picture of one class that every screen and report reads: the
// class row with its students, subjects, tracks, exams, grade entries and term
// grades, sorted for display and indexed for lookups, and the grade questions
// asked of them (who takes part in an exam, which exams count for a term,
// averages, suggested and effective term grades, exam statistics).
//
// A gradebook never changes after construction and never writes. After every
// change of the class data a new one is built from a freshly captured
// snapshot (`watchGradebook`); it is shared as `GradebookPtr`. Lists and rows
// handed out are the gradebook's own and live as long as it does.
//
// Orders, applied once at construction (ties are broken by id so that equal
// keys still give a fixed order):
//   students  German name order (domain/name_order.h): last name, then
//             first name
//   subjects  position
//   tracks    position
//   exams     date, then id

#include "data/checkpoints/class_snapshot.h"
#include "data/database/live_query.h"
#include "data/database/rows.h"
#include "domain/exam_stats.h"
#include "domain/grade.h"
#include "domain/grading_enums.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace kladdora {

class Gradebook;
using GradebookPtr = std::shared_ptr<const Gradebook>;

class Gradebook {
public:
    // Sorts and indexes the snapshot's rows. Pass an rvalue where the snapshot
    // is not needed afterwards: its lists are then sorted in place instead of
    // copied. Of grade entries or term grades with the same key, the later
    // one in the snapshot wins.
    explicit Gradebook(ClassSnapshot snapshot);
    static GradebookPtr build(ClassSnapshot snapshot);

    // Shared through GradebookPtr, never copied: the pointers that lookups
    // answer point into this object.
    Gradebook(const Gradebook&) = delete;
    Gradebook& operator=(const Gradebook&) = delete;

    // The class's rows, deactivated students included, in the orders above.
    const SchoolClass& schoolClass() const { return schoolClass_; }
    const QList<Student>& students() const { return students_; }
    const QList<Subject>& subjects() const { return subjects_; }
    const QList<Track>& tracks() const { return tracks_; }
    const QList<Exam>& exams() const { return exams_; }

    // --- lookups: nullptr when nothing matches ------------------------------

    const Student* student(std::int64_t id) const;
    const Subject* subject(std::int64_t id) const;
    const Track* track(std::int64_t id) const;
    const Exam* exam(std::int64_t id) const;

    // The subject of the exam's track. Throws StateError when the track or
    // its subject is not in this gradebook.
    const Subject& subjectOf(const Exam& exam) const;

    const GradeEntry* entry(const Exam& exam, const Student& student) const { return entry(exam.id, student.id); }
    const GradeEntry* entry(std::int64_t examId, std::int64_t studentId) const;
    // The explicit term grade, or nullptr when the suggestion applies.
    const TermGrade* termGrade(const Student& student, const Subject& subject, Term term) const;

    // --- selections, in the gradebook's orders ------------------------------

    // The tracks whose subjectId is the subject's id.
    const QList<Track>& tracksOf(const Subject& subject) const;
    // The exams whose trackId is the track's id, by date.
    const QList<Exam>& examsOf(const Track& track) const;
    // The exams that count for the term: every exam of the track for the
    // whole year; for the first half-year those dated strictly before the
    // class's start of the second half (an exam on that day counts only for
    // the whole year).
    const QList<Exam>& termExams(const Track& track, Term term) const;

    // Whether the student is listed, counted and graded in the exam: every
    // active student; a deactivated one in exams created (not dated) before
    // the deactivation, and in later ones only with an entry, so a result
    // recorded before the deactivation stays visible.
    bool participates(const Student& student, const Exam& exam) const;
    // The students that take part in the exam, in name order.
    QList<Student> participants(const Exam& exam) const;

    // --- grades and averages ------------------------------------------------

    // The grade of an entry: only a graded entry with a stored grade has one.
    // Throws std::invalid_argument for a stored tendency offset outside -1..1
    // or a grade that is not one (only a damaged row has either).
    static std::optional<Grade> gradeOf(const GradeEntry* entry);
    static std::optional<Grade> gradeOf(const GradeEntry& entry) { return gradeOf(&entry); }

    // The mean of the student's grades in all exams of the track, whatever
    // their date; none without a grade.
    std::optional<double> trackAverage(const Student& student, const Track& track) const;
    // The weighted average over the subject's tracks of the student's grades
    // in the term's exams; tracks without grades or with a weight of 0 or
    // less drop out; none when no track counts.
    std::optional<double> subjectAverage(const Student& student, const Subject& subject, Term term) const;
    // The full grade 1..6 suggested for the subject average; none without one.
    std::optional<int> suggestedTermGrade(const Student& student, const Subject& subject, Term term) const;
    // The explicit term grade when there is one, otherwise the suggestion.
    std::optional<int> effectiveTermGrade(const Student& student, const Subject& subject, Term term) const;
    // True when an explicit term grade exists and differs from the suggestion
    // (also when there is no suggestion to compare with).
    bool isOverridden(const Student& student, const Subject& subject, Term term) const;

    // Grades, absences and missing results over the exam's participants.
    ExamStats examStats(const Exam& exam) const;

    // Reads the class's rows and builds its gradebook, on the caller's
    // (worker) connection; nullptr when there is no class with this id.
    static GradebookPtr load(SqlContext& ctx, std::int64_t classId);

    // The tables whose changes can change a class's gradebook.
    static QSet<QString> watchedTables();

private:
    struct EntryKey {
        std::int64_t examId;
        std::int64_t studentId;
        bool operator==(const EntryKey&) const = default;
    };
    struct TermKey {
        std::int64_t studentId;
        std::int64_t subjectId;
        Term term;
        bool operator==(const TermKey&) const = default;
    };
    friend size_t qHash(const EntryKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.examId, key.studentId);
    }
    friend size_t qHash(const TermKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.studentId, key.subjectId, static_cast<int>(key.term));
    }

    struct TrackExams {
        QList<Exam> all;
        QList<Exam> midterm;
    };

    SchoolClass schoolClass_;
    QList<Student> students_;
    QList<Subject> subjects_;
    QList<Track> tracks_;
    QList<Exam> exams_;

    // Positions in the sorted lists by id.
    QHash<std::int64_t, qsizetype> studentIndex_;
    QHash<std::int64_t, qsizetype> subjectIndex_;
    QHash<std::int64_t, qsizetype> trackIndex_;
    QHash<std::int64_t, qsizetype> examIndex_;

    // The selections, grouped once (keyed by the rows' parent ids, so they
    // answer for any subject or track id, also one without its parent row).
    QHash<std::int64_t, QList<Track>> tracksBySubject_;
    QHash<std::int64_t, TrackExams> examsByTrack_;

    QHash<EntryKey, GradeEntry> entries_;
    QHash<TermKey, TermGrade> termGrades_;
};

// The class's gradebook as a live value: loaded on the database worker at
// once and again after every commit that touches one of the class-data tables
// (also for another class); loads never overlap and each is delivered on the
// UI thread. Delivers nullptr while the class does not exist (never created,
// or deleted; a restored class yields a gradebook again) and a failed load as
// an error. Stops when the returned object is destroyed.
std::unique_ptr<LiveQuery<GradebookPtr>> watchGradebook(
    std::shared_ptr<AppDatabase> database, std::int64_t classId, LiveQuery<GradebookPtr>::Deliver deliver = {});

} // namespace kladdora
