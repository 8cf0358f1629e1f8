// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "domain/grade.h"

#include <QString>

#include <optional>
#include <variant>

namespace kladdora {

// What a result input shows for a stored entry in the exam's mode: nothing
// for no entry or an absence; the grade with its tendency ("2-") in direct
// mode; the points ("12,5") in points mode; nothing when the entry holds no
// value of the mode.
QString savedResultText(const GradeEntry* entry, GradingMode mode);

// The total points a result may reach: the exam's total, 0 without one.
double examTotal(const Exam& exam);

// What typed text means for one student's entry of the exam.
struct ResultReading {
    // The text stands for what is stored already: nothing to write.
    struct Unchanged { };
    // The entry is to be removed.
    struct Clear { };
    // The text is refused; `message` says what is allowed.
    struct Invalid {
        QString message;
    };
    std::variant<Unchanged, Clear, Grade, double, Invalid> value;

    bool isInvalid() const { return std::holds_alternative<Invalid>(value); }
    bool isUnchanged() const { return std::holds_alternative<Unchanged>(value); }
    QString error() const;
};

// Reads `text` (trimmed first) for the exam's mode: empty text clears, a grade
// is read as typed grades are ("2-", "2 +", "6"), points as typed points
// ("12,5") up to the exam's total in half points. Text that stands for the
// stored value, also when written differently ("12.5" for 12,5), changes
// nothing.
ResultReading readResult(const QString& text, const Exam& exam, const GradeEntry* entry);

} // namespace kladdora
