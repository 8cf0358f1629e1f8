// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/result_reading.h"

#include "data/gradebook/gradebook.h"
#include "domain/distribution.h"
#include "domain/number_text.h"
#include "l10n/app_localizations.h"

namespace kladdora {

namespace {

// Translates between a stored entry and the text of its input: savedResultText() gives the text to
// show, and readResult() tells what typed text asks for. readResult() first compares with the
// saved text, then looks for empty text and only then parses by the exam's mode. Because of this
// order, empty text for a student without a result is Unchanged rather than Clear, which also
// leaves an absence alone.
bool holdsResult(const GradeEntry* entry)
{
    return entry && entry->state == GradeState::graded;
}

} // namespace

QString savedResultText(const GradeEntry* entry, GradingMode mode)
{
    if (!holdsResult(entry))
        return {};
    if (mode == GradingMode::points)
        return entry->points ? formatPoints(*entry->points) : QString();
    // A damaged stored grade shows as nothing rather than taking the screen down.
    try {
        const auto grade = Gradebook::gradeOf(entry);
        return grade ? grade->text() : QString();
    } catch (const std::invalid_argument&) {
        return {};
    }
}

double examTotal(const Exam& exam)
{
    return exam.totalPoints.value_or(0);
}

QString ResultReading::error() const
{
    if (const auto* invalid = std::get_if<Invalid>(&value))
        return invalid->message;
    return {};
}

// With 12.5 points stored, the saved text is "12,5". Typing "12.5" fails the text comparison, is
// parsed to 12.5 and then found equal by value, so nothing is written.
ResultReading readResult(const QString& text, const Exam& exam, const GradeEntry* entry)
{
    const QString trimmed = text.trimmed();
    if (trimmed == savedResultText(entry, exam.mode))
        return {ResultReading::Unchanged {}};
    if (trimmed.isEmpty())
        return {ResultReading::Clear {}};

    if (exam.mode == GradingMode::points) {
        // Without a total the limit is 0, so any positive number of points is refused.
        const double total = examTotal(exam);
        const auto points = parsePoints(trimmed);
        if (!points || *points > total)
            return {ResultReading::Invalid {AppLocalizations::of().invalidPoints(formatPoints(total))}};
        if (holdsResult(entry) && entry->points == *points)
            return {ResultReading::Unchanged {}};
        return {*points};
    }

    const auto grade = Grade::tryParse(trimmed);
    if (!grade)
        return {ResultReading::Invalid {QStringLiteral("Ungültige Note. Erlaubt: 1+ bis 5-, 6.")}};
    // Written differently from the stored grade ("2 +" for 2+): compare by value.
    try {
        // A damaged stored grade throws here. It counts as different from the typed one, so the
        // typed grade is returned and can replace it.
        if (holdsResult(entry) && Gradebook::gradeOf(entry) == *grade)
            return {ResultReading::Unchanged {}};
    } catch (const std::invalid_argument&) {
    }
    return {*grade};
}

} // namespace kladdora
