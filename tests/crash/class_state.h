// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state of one class as the crash suite compares it: everything a write
// of the workload can change, keyed by the names the workload gives (names
// are unique within a run, ids are not known before a write commits). The
// driver keeps its expected state in this form, the checker builds the same
// form from the reopened file; two states are equal when their texts are.

#include "data/gradebook/gradebook.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace kladdora::crash {

struct ExamState {
    QString track;
    // "direct", or "points/<total>".
    QString mode = QStringLiteral("direct");
    bool operator==(const ExamState&) const = default;
};

struct ClassState {
    QString name;
    std::set<QString> subjects;
    // Track name -> its subject's name.
    std::map<QString, QString> tracks;
    // Student name (the first name; the last name is derived from it) -> active.
    std::map<QString, bool> students;
    std::map<QString, ExamState> exams;
    // (exam, student) -> "g/<grade>", "p/<points>/<grade>" or "absent".
    std::map<std::pair<QString, QString>, QString> entries;
    // "student/subject/term" -> term grade 1..6.
    std::map<QString, int> termGrades;

    // One line without spaces.
    QString text() const;
    bool operator==(const ClassState&) const = default;

    // The state of the class in the gradebook.
    static ClassState fromGradebook(const Gradebook& gradebook);
};

// The text of a deleted (or never created) class.
inline const QString absentClass = QStringLiteral("-");

// An entry with points: the points and the grade the standard key gives.
QString pointsEntry(double points, int grade);

} // namespace kladdora::crash
