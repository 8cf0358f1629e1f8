// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/gradebook/gradebook.h"

#include "data/database/sqlite.h"
#include "data/errors.h"
#include "domain/averages.h"
#include "domain/name_order.h"

#include <QVarLengthArray>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kladdora {

namespace {

// Turns the flat row lists of a class snapshot into sorted lists and hash tables, then answers
// grade questions from them without going back to the database. The constructor does all the
// sorting and grouping; afterwards the methods only read. Lookups hand out pointers and references
// into these containers, while averages, suggestions and statistics are worked out anew at each
// call from entries found by exam and student id. Loading first checks that the class exists, then
// captures its rows and builds the gradebook from them.
const QList<Track> noTracks;
// The selections return references, so an id without a group needs a list that outlives the call;
// the two empty lists serve for that.
const QList<Exam> noExams;

// std::sort may swap equal elements, so the id decides between rows that share a position:
// (position 2, id 9), (1, id 5), (2, id 4) come out as ids 5, 4, 9.
template <typename Row> void sortByPosition(QList<Row>& rows)
{
    std::sort(rows.begin(), rows.end(),
        [](const Row& a, const Row& b) { return a.position != b.position ? a.position < b.position : a.id < b.id; });
}

// Stores offsets, which hold only as long as the list keeps its order, so this must run after
// sorting. If an id occurred twice, the later row would win.
template <typename Row> QHash<std::int64_t, qsizetype> indexById(const QList<Row>& rows)
{
    QHash<std::int64_t, qsizetype> index;
    index.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        index.insert(rows[i].id, i);
    return index;
}

template <typename Row>
const Row* byId(const QHash<std::int64_t, qsizetype>& index, const QList<Row>& rows, std::int64_t id)
{
    const auto it = index.constFind(id);
    // The offset is used as it is, so `index` must have been built from this very list in its
    // present order. The pointer leads into `rows` itself, not to a copy.
    return it == index.cend() ? nullptr : &rows[*it];
}

// Whether the moment `a` lies before the moment `b`.
//
// QDateTime compares two local date-times of the same daylight-saving period
// cheaply, but across periods it turns both into epoch time, and every such
// conversion consults the time zone (a file-system call on Linux without TZ
// set): sorting a year of exams that way takes milliseconds. Wall-clock times
// more than two days apart are in the order of their moments, because no
// time zone sets its clock back by that much (and offsets differ by at most
// 28 hours), so only close pairs need the exact comparison.
bool earlier(const QDateTime& a, const QDateTime& b)
{
    // The shortcut needs a real date and time on both sides; with an invalid value the comparison
    // is left to QDateTime.
    if (a.isValid() && b.isValid()) {
        constexpr qint64 msPerDay = 86'400'000;
        // A Julian day of about 2.46 million times 86,400,000 is roughly 2.1e14, far below the
        // 64-bit limit.
        const qint64 wallA = a.date().toJulianDay() * msPerDay + a.time().msecsSinceStartOfDay();
        const qint64 wallB = b.date().toJulianDay() * msPerDay + b.time().msecsSinceStartOfDay();
        // 3 March 08:00 against 10 March 08:00 is seven days apart and is settled here. 3 March
        // against 4 March, or a gap of exactly two days, falls through to the exact comparison.
        if (wallA < wallB - 2 * msPerDay)
            return true;
        if (wallB < wallA - 2 * msPerDay)
            return false;
    }
    return a < b;
}

} // namespace

Gradebook::Gradebook(ClassSnapshot snapshot)
    : schoolClass_(std::move(snapshot.schoolClass))
{
    students_ = std::move(snapshot.students);
    sortByName(students_);

    subjects_ = std::move(snapshot.subjects);
    sortByPosition(subjects_);
    tracks_ = std::move(snapshot.tracks);
    sortByPosition(tracks_);

    // Exams by date, then id.
    exams_ = std::move(snapshot.exams);
    // When neither exam is earlier than the other, both are at the same moment and the id settles
    // the order.
    std::sort(exams_.begin(), exams_.end(), [](const Exam& a, const Exam& b) {
        if (earlier(a.date, b.date))
            return true;
        if (earlier(b.date, a.date))
            return false;
        return a.id < b.id;
    });

    // From here on the four lists must not be reordered, or lookups by id would answer with the
    // wrong rows.
    studentIndex_ = indexById(students_);
    subjectIndex_ = indexById(subjects_);
    trackIndex_ = indexById(tracks_);
    examIndex_ = indexById(exams_);

    // Grouped selections; appending in list order keeps each group sorted.
    tracksBySubject_.reserve(subjects_.size());
    for (const Track& t : tracks_)
        tracksBySubject_[t.subjectId].append(t);
    const QDateTime& secondHalf = schoolClass_.secondHalfStart;
    examsByTrack_.reserve(tracks_.size());
    for (const Exam& e : exams_) {
        TrackExams& group = examsByTrack_[e.trackId];
        group.all.append(e);
        // The midterm list is a subset of `all`. With the second half starting on 1 February at
        // 00:00, an exam on 31 January lands in both lists, one on 1 February at 00:00 only in
        // `all`.
        if (earlier(e.date, secondHalf))
            group.midterm.append(e);
    }

    entries_.reserve(snapshot.gradeEntries.size());
    // insert replaces the value under an existing key, which is how the later of two duplicate
    // rows wins. std::move is only a cast, so the key still reads its ids from an intact row.
    for (GradeEntry& e : snapshot.gradeEntries)
        entries_.insert(EntryKey {e.examId, e.studentId}, std::move(e));
    termGrades_.reserve(snapshot.termGrades.size());
    for (TermGrade& t : snapshot.termGrades)
        termGrades_.insert(TermKey {t.studentId, t.subjectId, t.term}, std::move(t));
}

GradebookPtr Gradebook::build(ClassSnapshot snapshot)
{
    return std::make_shared<const Gradebook>(std::move(snapshot));
}

const Student* Gradebook::student(std::int64_t id) const
{
    return byId(studentIndex_, students_, id);
}
const Subject* Gradebook::subject(std::int64_t id) const
{
    return byId(subjectIndex_, subjects_, id);
}
const Track* Gradebook::track(std::int64_t id) const
{
    return byId(trackIndex_, tracks_, id);
}
const Exam* Gradebook::exam(std::int64_t id) const
{
    return byId(examIndex_, exams_, id);
}

// Follows two links, exam to track and track to subject. A reference cannot say "nothing found",
// so a break in either link throws, naming the ids on both sides of it.
const Subject& Gradebook::subjectOf(const Exam& exam) const
{
    const Track* t = track(exam.trackId);
    if (!t)
        throw StateError("Track " + std::to_string(exam.trackId) + " of exam " + std::to_string(exam.id)
            + " is not in the gradebook");
    const Subject* s = subject(t->subjectId);
    if (!s)
        throw StateError("Subject " + std::to_string(t->subjectId) + " of track " + std::to_string(t->id)
            + " is not in the gradebook");
    return *s;
}

const GradeEntry* Gradebook::entry(std::int64_t examId, std::int64_t studentId) const
{
    const auto it = entries_.constFind(EntryKey {examId, studentId});
    // Points at the value inside the hash. Inserting could move it, but nothing is inserted after
    // construction.
    return it == entries_.cend() ? nullptr : &*it;
}

const TermGrade* Gradebook::termGrade(const Student& student, const Subject& subject, Term term) const
{
    const auto it = termGrades_.constFind(TermKey {student.id, subject.id, term});
    return it == termGrades_.cend() ? nullptr : &*it;
}

const QList<Track>& Gradebook::tracksOf(const Subject& subject) const
{
    const auto it = tracksBySubject_.constFind(subject.id);
    // Both branches are const lvalues of the same type, so the conditional yields a reference and
    // not a temporary copy of the list.
    return it == tracksBySubject_.cend() ? noTracks : *it;
}

const QList<Exam>& Gradebook::examsOf(const Track& track) const
{
    const auto it = examsByTrack_.constFind(track.id);
    return it == examsByTrack_.cend() ? noExams : it->all;
}

const QList<Exam>& Gradebook::termExams(const Track& track, Term term) const
{
    const auto it = examsByTrack_.constFind(track.id);
    if (it == examsByTrack_.cend())
        return noExams;
    return term == Term::midterm ? it->midterm : it->all;
}

bool Gradebook::participates(const Student& student, const Exam& exam) const
{
    if (!student.deactivatedAt)
        return true;
    // A student deactivated on 10 March still takes part in an exam created on 5 March and dated
    // 20 March. An exam created at the very moment of deactivation counts as a later one.
    if (earlier(exam.createdAt, *student.deactivatedAt))
        return true;
    // The state of the entry does not matter here: an absence keeps the student in the exam just
    // as a grade does.
    return entries_.contains(EntryKey {exam.id, student.id});
}

QList<Student> Gradebook::participants(const Exam& exam) const
{
    QList<Student> out;
    out.reserve(students_.size());
    for (const Student& s : students_) {
        if (participates(s, exam))
            out.append(s);
    }
    return out;
}

std::optional<Grade> Gradebook::gradeOf(const GradeEntry* entry)
{
    // An absent or ungraded row leaves here, before the range checks, so odd numbers stored in it
    // do not throw.
    if (!entry || entry->state != GradeState::graded || !entry->grade)
        return std::nullopt;
    // Checked before narrowing, so a huge stored value cannot wrap into range.
    if (entry->tendency < -1 || entry->tendency > 1)
        throw std::invalid_argument("Tendency offset " + std::to_string(entry->tendency) + " is not a tendency");
    if (*entry->grade < 1 || *entry->grade > 6)
        throw std::invalid_argument("Stored grade " + std::to_string(*entry->grade) + " is not a grade");
    return Grade(static_cast<int>(*entry->grade), tendencyFromOffset(static_cast<int>(entry->tendency)));
}

std::optional<double> Gradebook::trackAverage(const Student& student, const Track& track) const
{
    // Up to 32 grades stay in the array's inline storage without a heap allocation; more still
    // fit.
    QVarLengthArray<double, 32> values;
    for (const Exam& e : examsOf(track)) {
        if (const auto grade = gradeOf(entry(e.id, student.id)))
            values.append(grade->numeric());
    }
    return mean(values);
}

std::optional<double> Gradebook::subjectAverage(const Student& student, const Subject& subject, Term term) const
{
    const QList<Track>& tracks = tracksOf(subject);
    QVarLengthArray<WeightedTrack, 8> weighted;
    weighted.reserve(tracks.size());
    for (const Track& t : tracks) {
        WeightedTrack w;
        w.weight = t.weight;
        const QList<Exam>& exams = termExams(t, term);
        w.grades.reserve(exams.size());
        for (const Exam& e : exams) {
            if (const auto grade = gradeOf(entry(e.id, student.id)))
                w.grades.append(*grade);
        }
        // A track without grades in this term is passed on with an empty list rather than skipped
        // here.
        weighted.append(std::move(w));
    }
    // The qualification is needed: the plain name would find this member function instead of the
    // free one. The span only views `weighted`, which lives until the call returns.
    return kladdora::subjectAverage(
        std::span<const WeightedTrack>(weighted.constData(), static_cast<std::size_t>(weighted.size())));
}

std::optional<int> Gradebook::suggestedTermGrade(const Student& student, const Subject& subject, Term term) const
{
    const auto average = subjectAverage(student, subject, term);
    return average ? std::optional(suggestFullGrade(*average)) : std::nullopt;
}

std::optional<int> Gradebook::effectiveTermGrade(const Student& student, const Subject& subject, Term term) const
{
    // An explicit grade ends the search here, so no average is computed for it.
    if (const TermGrade* explicitGrade = termGrade(student, subject, term))
        return static_cast<int>(explicitGrade->grade);
    return suggestedTermGrade(student, subject, term);
}

bool Gradebook::isOverridden(const Student& student, const Subject& subject, Term term) const
{
    const TermGrade* explicitGrade = termGrade(student, subject, term);
    if (!explicitGrade)
        return false;
    const auto suggested = suggestedTermGrade(student, subject, term);
    // An explicit 3 with a suggestion of 3 is no override; an explicit 2 is one, whether the
    // suggestion is 3 or there is none.
    return !suggested || explicitGrade->grade != *suggested;
}

ExamStats Gradebook::examStats(const Exam& exam) const
{
    std::vector<Grade> grades;
    grades.reserve(static_cast<std::size_t>(students_.size()));
    int absent = 0;
    int notGraded = 0;
    for (const Student& s : students_) {
        if (!participates(s, exam))
            continue;
        const GradeEntry* e = entry(exam.id, s.id);
        // Each participant is counted exactly once. Absence is tested first because gradeOf gives
        // nothing for an absent entry, which would then count as not graded; a missing entry does
        // count so. Three grades, one absence and one participant without an entry give 3, 1 and
        // 1.
        if (e && e->state == GradeState::absent)
            ++absent;
        else if (const auto grade = gradeOf(e))
            grades.push_back(*grade);
        else
            ++notGraded;
    }
    return ExamStats::from(grades, absent, notGraded);
}

GradebookPtr Gradebook::load(SqlContext& ctx, std::int64_t classId)
{
    {
        // The inner block ends the statement's life before the capture starts on the same
        // connection. The check keeps a missing class (null) apart from a class that merely has no
        // students or exams.
        Statement st = ctx.prepare("SELECT 1 FROM school_classes WHERE id = ?1");
        st.bind(1, classId);
        if (!st.step())
            return nullptr;
    }
    return build(ClassSnapshot::capture(ctx, classId));
}

QSet<QString> Gradebook::watchedTables()
{
    // A table that feeds the snapshot has to be named here, or a watched gradebook would go stale
    // when it changes.
    return {QStringLiteral("school_classes"), QStringLiteral("students"), QStringLiteral("subjects"),
        QStringLiteral("tracks"), QStringLiteral("exams"), QStringLiteral("grade_entries"),
        QStringLiteral("term_grades")};
}

std::unique_ptr<LiveQuery<GradebookPtr>> watchGradebook(
    std::shared_ptr<AppDatabase> database, std::int64_t classId, LiveQuery<GradebookPtr>::Deliver deliver)
{
    // The id is captured by value because the query runs again long after this function has
    // returned.
    return std::make_unique<LiveQuery<GradebookPtr>>(
        std::move(database), Gradebook::watchedTables(),
        [classId](SqlContext& ctx) { return Gradebook::load(ctx, classId); }, std::move(deliver));
}

} // namespace kladdora
