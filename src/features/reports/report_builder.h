// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "features/reports/report_document.h"
#include "features/reports/report_fonts.h"

#include <QDateTime>

#include <memory>

namespace kladdora {

class AppLocalizations;

// Turns one class's gradebook into the program's three reports:
//
//   classOverview   one row per student, one column per subject: the term
//                   grade and the subject average of the chosen term
//                   (landscape from 5 subjects on)
//   examResults     the participants of one exam with points and grade,
//                   then the average, the grade distribution and, for a
//                   points exam with total points, the grading key
//   studentReport   per subject the student's exams and the two term grades
//
// Every report opens with its title, a grey subtitle that ends in the class
// line ("7b · Schuljahr 24/25 · Erstellt am 14.12.2026", the date being the
// builder's creation) and closes with the footnote that explains the "*" of
// a suggested term grade. Averages have `averageDecimals` decimals.
//
// A builder reads nothing but its gradebook and may run on any thread.
class ReportBuilder {
public:
    ReportBuilder(GradebookPtr gradebook, ReportFonts fonts, const AppLocalizations& l10n, int averageDecimals,
        QDateTime createdAt = QDateTime::currentDateTime());

    std::unique_ptr<ReportDocument> classOverview(Term term) const;
    // `exam` must be of this gradebook; throws StateError when its track is not.
    std::unique_ptr<ReportDocument> examResults(const Exam& exam) const;
    std::unique_ptr<ReportDocument> studentReport(const Student& student) const;

    const QDateTime& createdAt() const { return createdAt_; }

private:
    QString classLine() const;
    QString average(std::optional<double> value) const;
    QString termGradeText(const Student& student, const Subject& subject, Term term) const;

    GradebookPtr gradebook_;
    ReportFonts fonts_;
    const AppLocalizations& l10n_;
    int averageDecimals_;
    QDateTime createdAt_;
};

} // namespace kladdora
