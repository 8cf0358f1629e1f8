// SPDX-License-Identifier: GPL-3.0-or-later
#include "class_state.h"

#include <QStringList>

namespace kladdora::crash {

namespace {

// Ten significant digits in 'g' format drop trailing zeros, so 20.0 becomes "20" and 7.5 stays
// "7.5". The driver's literal "points/20" matches a total read from the gradebook only because of
// this.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

// The driver and fromGradebook both build point entries here, so their texts can match: 7.5 points
// with grade 3 give "p/7.5/3". The driver's switchMode reads the grade back as the third field, so
// the field order must stay.
QString pointsEntry(double points, int grade)
{
    return QStringLiteral("p/%1/%2").arg(number(points)).arg(grade);
}

// The sets and maps iterate in key order, so the text does not depend on the order in which items
// were added.
QString ClassState::text() const
{
    QStringList parts {QStringLiteral("class=") + name};
    for (const QString& subject : subjects)
        parts << QStringLiteral("subject=") + subject;
    // The map is keyed by track, but the subject is printed first: track T2 of subject F1 gives
    // "track=F1/T2".
    for (const auto& [track, subject] : tracks)
        parts << QStringLiteral("track=%1/%2").arg(subject, track);
    for (const auto& [student, active] : students)
        parts
            << QStringLiteral("student=%1/%2").arg(student, active ? QStringLiteral("active") : QStringLiteral("off"));
    for (const auto& [exam, state] : exams)
        parts << QStringLiteral("exam=%1/%2/%3").arg(exam, state.track, state.mode);
    for (const auto& [key, value] : entries)
        parts << QStringLiteral("entry=%1/%2/%3").arg(key.first, key.second, value);
    for (const auto& [key, grade] : termGrades)
        parts << QStringLiteral("term=%1/%2").arg(key).arg(grade);
    return parts.join(QLatin1Char(';'));
}

ClassState ClassState::fromGradebook(const Gradebook& gradebook)
{
    ClassState state;
    state.name = gradebook.schoolClass().name;
    for (const Subject& subject : gradebook.subjects())
        state.subjects.insert(subject.name);
    for (const Track& track : gradebook.tracks()) {
        const Subject* subject = gradebook.subject(track.subjectId);
        // A reference that does not resolve becomes "?", which shows up as a difference in the
        // comparison.
        state.tracks[track.name] = subject ? subject->name : QStringLiteral("?");
    }
    for (const Student& student : gradebook.students())
        state.students[student.firstName] = student.active;
    for (const Exam& exam : gradebook.exams()) {
        const Track* track = gradebook.track(exam.trackId);
        ExamState examState {track ? track->name : QStringLiteral("?")};
        // Direct exams keep the default mode of ExamState. A missing total gives "points/-1".
        if (exam.mode == GradingMode::points)
            examState.mode = QStringLiteral("points/") + number(exam.totalPoints.value_or(-1));
        state.exams[exam.name] = examState;
        for (const Student& student : gradebook.students()) {
            const GradeEntry* entry = gradebook.entry(exam.id, student.id);
            // A pair without an entry gets no key, just as the driver erases the key when it
            // clears a grade.
            if (!entry)
                continue;
            QString value;
            // Absence is tested first, so it wins over points or a grade in the same entry. Points
            // without a grade are written with grade 0, outside the range 1 to 6.
            if (entry->state == GradeState::absent)
                value = QStringLiteral("absent");
            else if (entry->points)
                value = pointsEntry(*entry->points, static_cast<int>(entry->grade.value_or(0)));
            else if (const auto grade = Gradebook::gradeOf(*entry))
                value = QStringLiteral("g/") + grade->text();
            else
                value = QStringLiteral("graded-without-grade");
            state.entries[{exam.name, student.firstName}] = value;
        }
    }
    for (const Student& student : gradebook.students()) {
        for (const Subject& subject : gradebook.subjects()) {
            for (Term term : {Term::midterm, Term::finalTerm}) {
                // The key must be put together as in the driver's termGrade, and a missing term
                // grade leaves no key.
                if (const TermGrade* grade = gradebook.termGrade(student, subject, term))
                    state.termGrades[QStringLiteral("%1/%2/%3").arg(student.firstName, subject.name, toName(term))]
                        = static_cast<int>(grade->grade);
            }
        }
    }
    return state;
}

} // namespace kladdora::crash
