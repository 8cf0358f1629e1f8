// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kladdora {

// The enumerations that describe grade entries, exams and term grades. The
// database and the class snapshots store them by name; the names are exactly
// the enumerator names below.
//
// Error style of this module: decoding a stored value (a name here, a
// tendency offset in grade.h) throws std::invalid_argument when the value is
// not one of ours, because only a damaged row can hold one. Parsing text a
// user typed (Grade::tryParse, parseWeight, parsePercent, parsePoints) never
// throws and answers std::nullopt instead.

// The state of one student's entry in one exam. A student without an entry is
// not yet graded; that is the absence of a row, not a third state.
enum class GradeState {
    graded, // the entry carries a grade (and, in a points exam, the points)
    absent, // no grade; counts in no average
};

// How an exam is graded.
enum class GradingMode {
    direct, // grades with tendency are typed in; the default of a new exam
    points, // points are typed in and turned into grades by the exam's grading key
};

// The two term grades of a school year.
enum class Term {
    midterm, // the first half-year: exams dated before the second half starts
    finalTerm, // the whole school year: all exams
};

// "graded", "absent".
QString toName(GradeState state);
// "direct", "points".
QString toName(GradingMode mode);
// "midterm", "finalTerm".
QString toName(Term term);

// The value with exactly this name (case-sensitive). Throw std::invalid_argument
// for any other text.
GradeState gradeStateFromName(QStringView name);
GradingMode gradingModeFromName(QStringView name);
Term termFromName(QStringView name);

} // namespace kladdora
