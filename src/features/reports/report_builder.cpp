// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_builder.h"

#include "data/errors.h"
#include "domain/date_format.h"
#include "domain/distribution.h"
#include "domain/number_text.h"
#include "features/reports/report_writer.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace kladdora {

namespace {

// Lays out a gradebook's grades as printable reports: a class table, one exam's results and one
// student's year. Each public method creates its own ReportWriter, sends it a header, then tables
// and text in reading order, and ends with finish(), whose result it returns. Data is read from
// the gradebook through const methods, and the only state the reports share is what the
// constructor stored. Averages and term grades pass through the same private helpers in whichever
// report shows them, so rounding and the star look alike.
const QString kSeparator = QStringLiteral(" · ");
const QString kDash = QStringLiteral("–");

// Any term other than midterm reads as "Jahresnote", so a further Term value would need its own
// case here.
QString termLabel(Term term)
{
    return term == Term::midterm ? QStringLiteral("Halbjahresnote") : QStringLiteral("Jahresnote");
}

QString studentName(const Student& student)
{
    return student.lastName + QStringLiteral(", ") + student.firstName;
}

// Title in bold at 18 points, 2 points, the grey subtitle, 12 points.
void header(ReportWriter& writer, const QString& title, const QString& subtitle)
{
    writer.text({title, 18, true});
    writer.space(2);
    writer.text({subtitle, 12, false, ReportWriter::kGrey});
    writer.space(12);
}

// Explains the star that termGradeText appends, so it belongs at the end of a report that prints
// term grades.
void footnote(ReportWriter& writer)
{
    writer.space(8);
    writer.text({QStringLiteral("* Vorschlag aus dem Durchschnitt, nicht festgelegt."), 8, false, ReportWriter::kGrey});
}

} // namespace

// Only a reference to `l10n` is kept, so it must outlive the builder, while the other arguments
// are stored as members. The gradebook must not be null, since the report methods use it without a
// check.
ReportBuilder::ReportBuilder(
    GradebookPtr gradebook, ReportFonts fonts, const AppLocalizations& l10n, int averageDecimals, QDateTime createdAt)
    : gradebook_(std::move(gradebook))
    , fonts_(std::move(fonts))
    , l10n_(l10n)
    , averageDecimals_(averageDecimals)
    , createdAt_(std::move(createdAt))
{
}

QString ReportBuilder::classLine() const
{
    const SchoolClass& schoolClass = gradebook_->schoolClass();
    return schoolClass.name + kSeparator + QStringLiteral("Schuljahr ") + formatSchoolYear(int(schoolClass.startYear))
        + kSeparator + l10n_.createdOn(formatDate(createdAt_.date()));
}

QString ReportBuilder::average(std::optional<double> value) const
{
    return formatAverage(value, averageDecimals_);
}

// The effective grade decides whether there is a grade to show, and the stored term grade decides
// whether it gets a star. With an effective grade of 2 the text is "2" if a term grade is stored
// and "2*" if it only comes from the average; without an effective grade it is a dash.
QString ReportBuilder::termGradeText(const Student& student, const Subject& subject, Term term) const
{
    const std::optional<int> grade = gradebook_->effectiveTermGrade(student, subject, term);
    if (!grade)
        return kDash;
    if (gradebook_->termGrade(student, subject, term))
        return QString::number(*grade);
    return QString::number(*grade) + QLatin1Char('*');
}

std::unique_ptr<ReportDocument> ReportBuilder::classOverview(Term term) const
{
    const QList<Subject>& subjects = gradebook_->subjects();
    // Four subjects make five columns with the names and still go on portrait paper; a fifth
    // subject switches to landscape.
    ReportWriter writer(fonts_, subjects.size() <= 4 ? QPageLayout::Portrait : QPageLayout::Landscape);
    header(writer, l10n_.classReportTitle(gradebook_->schoolClass().name), termLabel(term) + kSeparator + classLine());

    ReportWriter::Table table;
    table.headers.append(QStringLiteral("Schüler"));
    table.weights.append(3);
    table.unbroken.insert(0);
    for (int i = 0; i < subjects.size(); ++i) {
        table.headers.append(subjects.at(i).name);
        table.weights.append(2);
        // Column 0 holds the names, so subject i sits in column i + 1.
        table.centred.insert(i + 1);
    }
    for (const Student& student : gradebook_->students()) {
        QStringList row {studentName(student)};
        for (const Subject& subject : subjects) {
            // The average is shown beside the grade even when the grade is fixed, giving cells
            // such as "2* (2,4)".
            row.append(termGradeText(student, subject, term) + QStringLiteral(" (")
                + average(gradebook_->subjectAverage(student, subject, term)) + QLatin1Char(')'));
        }
        table.rows.append(std::move(row));
    }
    writer.table(table);
    footnote(writer);
    return writer.finish();
}

std::unique_ptr<ReportDocument> ReportBuilder::examResults(const Exam& exam) const
{
    const bool points = exam.mode == GradingMode::points;
    const Track* track = gradebook_->track(exam.trackId);
    // The subtitle needs the track's name, so a missing track ends the report before a writer is
    // set up.
    if (!track)
        throw RowMissingError(RowMissingError::Row::track, "Track not found");

    ReportWriter writer(fonts_, QPageLayout::Portrait);
    header(writer, l10n_.examReportTitle(exam.name),
        gradebook_->subjectOf(exam).name + kSeparator + track->name + kSeparator + formatDate(exam.date.date())
            + kSeparator + classLine());

    ReportWriter::Table results;
    results.headers.append(QStringLiteral("Schüler"));
    results.weights.append(4);
    results.unbroken.insert(0);
    // The points column exists only for a points exam. The row loop below tests the same flag,
    // which keeps the cells under their headers.
    if (points) {
        results.headers.append(QStringLiteral("Punkte"));
        results.weights.append(1);
    }
    results.headers.append(QStringLiteral("Note"));
    results.weights.append(1);
    // Centres every column but the names: columns 1 and 2 with points, only column 1 without.
    for (int i = 1; i < results.headers.size(); ++i)
        results.centred.insert(i);

    for (const Student& student : gradebook_->participants(exam)) {
        const GradeEntry* entry = gradebook_->entry(exam, student);
        QStringList row {studentName(student)};
        if (points) {
            // Three cases: "17 / 20" when both the entry's points and the exam's total are known,
            // "17" without a total, and an empty cell without points. The entry is tested first
            // because a participant may have none.
            row.append(entry && entry->points && exam.totalPoints
                    ? formatPoints(*entry->points) + QStringLiteral(" / ") + formatPoints(*exam.totalPoints)
                    : entry && entry->points ? formatPoints(*entry->points)
                                             : QString());
        }
        // Absence is decided before the grade is looked up. Otherwise the cell stays empty when
        // gradeOf finds no grade.
        if (entry && entry->state == GradeState::absent) {
            row.append(QStringLiteral("Abwesend"));
        } else {
            const std::optional<Grade> grade = Gradebook::gradeOf(entry);
            row.append(grade ? grade->text() : QString());
        }
        results.rows.append(std::move(row));
    }
    writer.table(results);

    const ExamStats stats = gradebook_->examStats(exam);
    writer.space(16);
    writer.text({QStringLiteral("Durchschnitt: ") + average(stats.mean), 12, true});

    writer.space(8);
    writer.text({QStringLiteral("Notenverteilung")});
    writer.space(4);
    ReportWriter::Table distribution;
    QStringList counts;
    for (int grade = 1; grade <= 6; ++grade) {
        distribution.headers.append(QString::number(grade));
        distribution.centred.insert(grade - 1);
        // Counts are indexed from zero: grade 1 is at index 0 and grade 6 at index 5.
        counts.append(QString::number(stats.counts.at(grade - 1)));
    }
    distribution.rows.append(counts);
    writer.table(distribution);

    // Without total points the percentages could not be turned into minimum points, so the key is
    // left out.
    if (points && exam.totalPoints) {
        Distribution key;
        key.totalPoints = *exam.totalPoints;
        // The size check keeps the copy to the five bounds read below. With any other size, or no
        // bounds, the key keeps the ones a new Distribution starts with.
        if (exam.bounds && exam.bounds->size() == 5)
            std::copy(exam.bounds->begin(), exam.bounds->end(), key.bounds.begin());
        writer.space(16);
        writer.text({QStringLiteral("Notenschlüssel")});
        writer.space(4);
        ReportWriter::Table keyTable;
        keyTable.headers = {QStringLiteral("Note"), QStringLiteral("ab %"), QStringLiteral("ab Punkte")};
        keyTable.centred = {0, 1, 2};
        // Stops at 5 because the bounds cover grades 1 to 5; grade 6 has no lower limit to list.
        for (int grade = 1; grade <= 5; ++grade) {
            // Turns a fraction into a percentage with one decimal: 0.8333 becomes 833.3, rounds to
            // 833 and gives 83.3. The minimum points are asked of the key itself, not worked out
            // from this rounded figure.
            const double percent = std::round(key.bounds.at(grade - 1) * 1000) / 10;
            keyTable.rows.append({QString::number(grade), formatWeight(percent) + QStringLiteral(" %"),
                formatPoints(key.minPoints(grade))});
        }
        writer.table(keyTable);
    }
    return writer.finish();
}

std::unique_ptr<ReportDocument> ReportBuilder::studentReport(const Student& student) const
{
    ReportWriter writer(fonts_, QPageLayout::Portrait);
    header(writer, l10n_.studentReportTitle(student.firstName + QLatin1Char(' ') + student.lastName), classLine());

    for (const Subject& subject : gradebook_->subjects()) {
        writer.text({subject.name, 13, true});
        writer.space(4);

        ReportWriter::Table table;
        table.headers = {l10n_.trackColumn(), l10n_.examColumn(), l10n_.dateColumn(), l10n_.gradeColumn()};
        table.weights = {2, 3, 2, 1};
        table.centred = {3};
        for (const Track& track : gradebook_->tracksOf(subject)) {
            const QString trackText = track.name + QStringLiteral(" (") + formatWeight(track.weight) + QLatin1Char(')');
            for (const Exam& exam : gradebook_->examsOf(track)) {
                const GradeEntry* entry = gradebook_->entry(exam, student);
                // Exams the student has no entry for are left out, so the table can be shorter
                // than the track's list of exams.
                if (!entry)
                    continue;
                const std::optional<Grade> grade = Gradebook::gradeOf(entry);
                table.rows.append({trackText, exam.name, formatDate(exam.date.date()),
                    grade ? grade->text() : QStringLiteral("abw.")});
            }
        }
        writer.table(table);

        writer.space(4);
        QStringList terms;
        // Both terms go on one line, midterm first, each with its own average, as in
        // "Halbjahresnote: 2* (Durchschnitt 2,4)".
        for (Term term : {Term::midterm, Term::finalTerm}) {
            terms.append(termLabel(term) + QStringLiteral(": ") + termGradeText(student, subject, term)
                + QStringLiteral(" (Durchschnitt ") + average(gradebook_->subjectAverage(student, subject, term))
                + QLatin1Char(')'));
        }
        writer.text({terms.join(QStringLiteral("    ")), 10});
        writer.space(14);
    }
    footnote(writer);
    return writer.finish();
}

} // namespace kladdora
