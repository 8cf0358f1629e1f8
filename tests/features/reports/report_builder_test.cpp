// SPDX-License-Identifier: GPL-3.0-or-later
// The three reports, written as real PDF files and read back with poppler's
// tools: what a teacher would find on the page.

#include "classes/overview_class.h"
#include "features/reports/report_builder.h"
#include "l10n/app_localizations.h"
#include "testkit/pdf_tools.h"

#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testing::HasSubstr;
using testing::Not;
using testkit::OverviewClass;
using testkit::pdfText;

// A fixed creation time, which appears in the reports as "Erstellt am 14.12.2026".
const QDateTime kCreated(QDate(2026, 12, 14), QTime(9, 30));

// Takes the document by reference, so a report passed straight from the builder lives until the
// end of the calling expression and is then freed.
QByteArray pdfOf(const std::unique_ptr<ReportDocument>& document)
{
    return document->toPdf();
}

// `decimals` applies to the averages: 2.667 shows as "2,7" with the default and as "2,67" with 2.
ReportBuilder builderFor(const GradebookPtr& book, int decimals = 1)
{
    return ReportBuilder(book, ReportFonts::load(), AppLocalizations::of(), decimals, kCreated);
}

// The lines of the text with runs of blanks folded to one, so that tests
// match words and not the column positions pdftotext chose.
QStringList lines(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    QStringList result;
    // The split comes first, so blanks are folded within a line and a table row stays one entry. A
    // row such as "Muster, Erika      – (–)" becomes "Muster, Erika – (–)". Trimming also removes
    // the form feed that pdftotext puts between pages, and empty lines are dropped.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

// The line breaks are kept, so an expected row can match only within one line and not across two.
std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ClassOverviewReport, TurnsToLandscapeFromFiveSubjects)
{
    // Four and five are the two sides of the limit; zero checks that a table with nothing but the
    // name column still works.
    for (int subjects : {0, 4, 5}) {
        SCOPED_TRACE(subjects);
        OverviewClass cls;
        cls.student("Erika", "Muster");
        for (int i = 0; i < subjects; ++i)
            cls.subject(QStringLiteral("Fach%1").arg(i + 1).toUtf8().constData());
        const QByteArray pdf = pdfOf(builderFor(cls.gradebook()).classOverview(Term::finalTerm));
        EXPECT_EQ(testkit::pdfIsLandscape(pdf), subjects >= 5);
        const QStringList text = lines(pdfText(pdf));
        // The checks below read the entries 0 to 3 by index, so a shorter text has to stop the
        // test here.
        ASSERT_GE(text.size(), 4) << joined(text);
        EXPECT_EQ(text.at(0), "Klassenübersicht 8a");
        EXPECT_EQ(text.at(1), "Jahresnote · 8a · Schuljahr 24/25 · Erstellt am 14.12.2026");
        QString header = QStringLiteral("Schüler");
        QString row = QStringLiteral("Muster, Erika");
        for (int i = 0; i < subjects; ++i) {
            header += QStringLiteral(" Fach%1").arg(i + 1);
            // Without grades a cell has a dash for the term grade and a dash in brackets for the
            // average.
            row += QStringLiteral(" – (–)");
        }
        EXPECT_EQ(text.at(2), header);
        EXPECT_EQ(text.at(3), row);
        EXPECT_EQ(text.last(), "* Vorschlag aus dem Durchschnitt, nicht festgelegt.");
    }
}

TEST(ClassOverviewReport, ClassWithoutStudentsHasTheHeaderRowAndTheFootnote)
{
    OverviewClass cls;
    cls.subject("Mathe");
    const QStringList text = lines(pdfText(pdfOf(builderFor(cls.gradebook()).classOverview(Term::midterm))));
    // The whole text is compared, so a stray row in the empty table would fail the test. The
    // midterm also changes the label in the second line to "Halbjahresnote".
    EXPECT_EQ(text,
        QStringList({QStringLiteral("Klassenübersicht 8a"),
            QStringLiteral("Halbjahresnote · 8a · Schuljahr 24/25 · Erstellt am 14.12.2026"),
            QStringLiteral("Schüler Mathe"), QStringLiteral("* Vorschlag aus dem Durchschnitt, nicht festgelegt.")}));
}

TEST(ClassOverviewReport, CellsShowTermGradeAndAverageOfTheChosenTerm)
{
    OverviewClass cls;
    const auto anna = cls.student("Anna", "Albers");
    const auto ben = cls.student("Ben", "Berg");
    cls.student("Cem", "Celik"); // no grades at all
    const auto math = cls.subject("Mathe");
    // Before the second half: counts for both terms; after: for the year only.
    const auto first = cls.exam(math, QDate(2024, 10, 1));
    const auto second = cls.exam(math, QDate(2024, 11, 1));
    const auto third = cls.exam(math, QDate(2025, 3, 1));
    // Anna: 2, 3, 3 → 2,67 over the year (a suggested 3); 2, 3 → 2,5 at half-year.
    cls.grade(first, anna, "2");
    cls.grade(second, anna, "3");
    cls.grade(third, anna, "3");
    // Ben: 2, 2, 3 → 2,33, with the year grade fixed at 2.
    cls.grade(first, ben, "2");
    cls.grade(second, ben, "2");
    cls.grade(third, ben, "3");
    cls.termGrade(ben, math, Term::finalTerm, 2);

    const ReportBuilder builder = builderFor(cls.gradebook());
    const std::string year = joined(lines(pdfText(pdfOf(builder.classOverview(Term::finalTerm)))));
    // The star marks a grade suggested from the average: 8 / 3 = 2.67 suggests 3. Ben's 2 was set
    // by hand and has no star, yet his average is still shown. Cem has a row although he has no
    // grades.
    EXPECT_THAT(year, HasSubstr("Albers, Anna 3* (2,7)"));
    EXPECT_THAT(year, HasSubstr("Berg, Ben 2 (2,3)"));
    EXPECT_THAT(year, HasSubstr("Celik, Cem – (–)"));

    const std::string half = joined(lines(pdfText(pdfOf(builder.classOverview(Term::midterm)))));
    // The average of exactly 2,5 is suggested as 2, so a tie goes to the better grade. Ben has the
    // star here because his fixed grade belongs to the final term only.
    EXPECT_THAT(half, HasSubstr("Albers, Anna 2* (2,5)"));
    EXPECT_THAT(half, HasSubstr("Berg, Ben 2* (2,0)"));

    // Two decimals when the setting says so.
    const std::string precise
        = joined(lines(pdfText(pdfOf(builderFor(cls.gradebook(), 2).classOverview(Term::finalTerm)))));
    EXPECT_THAT(precise, HasSubstr("Albers, Anna 3* (2,67)"));
}

TEST(ClassOverviewReport, RepeatsTheHeaderRowOnEveryPage)
{
    OverviewClass cls;
    QList<StudentFields> students;
    // 70 rows are enough to need more than one page. The surnames are padded to two digits so that
    // their alphabetical order is also their numeric order: 00 comes first and 69 last.
    for (int i = 0; i < 70; ++i)
        students.append({QStringLiteral("Vorname%1").arg(i),
            QStringLiteral("Nachname%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("seed-%1").arg(i), {}});
    await(cls.env.students->createMany(cls.classId, students));
    cls.subject("Mathe");
    cls.subject("Deutsch");

    const QByteArray pdf = pdfOf(builderFor(cls.gradebook()).classOverview(Term::finalTerm));
    const QStringList pages = testkit::pdfPages(pdf);
    // With a single page the check of the later pages would never run, so the test stops here in
    // that case.
    ASSERT_GE(pages.size(), 2);
    for (const QString& page : pages) {
        const QStringList text = lines(page);
        // Looks for a line that equals the header exactly; the result is -1 if the page has none.
        const int header = int(text.indexOf(QStringLiteral("Schüler Mathe Deutsch")));
        EXPECT_GE(header, 0) << joined(text);
        // On the pages after the first, the table goes on at the top.
        if (&page != &pages.first()) {
            EXPECT_EQ(header, 0) << joined(text);
        }
    }
    const std::string all = joined(lines(pages.join(QString())));
    // The first and the last student both have to be there, so no page break may drop the end of
    // the list.
    EXPECT_THAT(all, HasSubstr("Nachname00, Vorname0"));
    EXPECT_THAT(all, HasSubstr("Nachname69, Vorname69"));
}

// A word wider than its column (a long subject name in a full landscape
// table, a long name, a long exam name) takes room from columns that spare
// it or is set smaller, and is never cut in two.
TEST(Reports, NoWordIsBrokenInsideACell)
{
    OverviewClass cls;
    const auto johanna = cls.student("Johanna", "Neumann");
    const auto maximiliane = cls.student("Maximiliane", "Schmidt-Leutheusser");
    cls.student("Ben", "Becker");
    const QStringList subjects {QStringLiteral("Mathematik"), QStringLiteral("Deutsch"), QStringLiteral("Englisch"),
        QStringLiteral("Biologie"), QStringLiteral("Geschichte"), QStringLiteral("Physik"), QStringLiteral("Chemie"),
        QStringLiteral("Erdkunde"), QStringLiteral("Kunst"), QStringLiteral("Musik"), QStringLiteral("Sport"),
        QStringLiteral("Religion"), QStringLiteral("Naturwissenschaften")};
    std::int64_t science = 0;
    // Each round overwrites the id, so after the loop it is that of the last subject,
    // "Naturwissenschaften". The exam is created in that subject's track.
    for (const QString& subject : subjects)
        science = cls.subject(subject.toUtf8().constData());
    const auto exam = await(cls.env.exams->create(cls.tracks.value(science), QDateTime(QDate(2024, 10, 1), QTime()),
        QStringLiteral("Rechtschreibwettbewerbsvorbereitungsklausur")));
    cls.grade(exam, johanna, "2");
    cls.grade(exam, maximiliane, "3-");

    const GradebookPtr book = cls.gradebook();
    const ReportBuilder builder = builderFor(book, 2);
    // A word broken inside its cell would come out of pdftotext on two lines, and the search for
    // the whole word would fail. The same holds for the rows below, where name and first cell must
    // share a line.
    const std::string overview = joined(lines(pdfText(pdfOf(builder.classOverview(Term::finalTerm)))));
    for (const QString& subject : subjects)
        EXPECT_THAT(overview, HasSubstr(subject.toStdString())) << overview;
    EXPECT_THAT(overview, HasSubstr("Neumann, Johanna – (–)"));
    EXPECT_THAT(overview, HasSubstr("Schmidt-Leutheusser, Maximiliane – (–)"));

    const std::string results = joined(lines(pdfText(pdfOf(builder.examResults(*book->exam(exam))))));
    EXPECT_THAT(results, HasSubstr("Naturwissenschaften · Schriftlich · 01.10.2024"));
    EXPECT_THAT(results, HasSubstr("Schmidt-Leutheusser, Maximiliane 3-"));

    // One line has to hold the track with its weight, the long exam name, the date and the grade,
    // so none of them may wrap.
    const std::string report = joined(lines(pdfText(pdfOf(builder.studentReport(*book->student(maximiliane))))));
    EXPECT_THAT(report, HasSubstr("Schriftlich (1) Rechtschreibwettbewerbsvorbereitungsklausur 01.10.2024 3-"))
        << report;
}

TEST(Reports, EmbedBothNotoSansFaces)
{
    OverviewClass cls;
    cls.student("Erika", "Muster");
    cls.subject("Mathe");
    const QString fonts = testkit::pdfFonts(pdfOf(builderFor(cls.gradebook()).classOverview(Term::finalTerm)));
    for (const char* face : {"NotoSans-Regular", "NotoSans-Bold"}) {
        // Works on the font table, one line per font. The leading `\S*` allows for the prefix a
        // subset font has before its name, the multiline option lets `^` match at each line, and
        // `.` does not cross a line break, so the "yes" has to stand in the same row as the face.
        const QRegularExpression embedded(QStringLiteral("^\\S*%1\\s.*\\syes\\s").arg(QString::fromLatin1(face)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(embedded.match(fonts).hasMatch()) << face << "\n" << fonts.toStdString();
    }
    EXPECT_EQ(fonts.count(QLatin1Char('\n')), 4) << fonts.toStdString(); // two header lines, two faces
}

// A class with one subject, tracks "Schriftlich" (weight 2) and "Mündlich"
// (weight 1,5), a points exam, a direct exam, and an absence.
struct ExamClass : OverviewClass {
    // The base class has set up the environment and the class before this body runs. The steps
    // build on each other: each await yields an id that later calls need, and the exam is switched
    // to points before any points are entered.
    ExamClass()
    {
        erika = student("Erika", "Muster");
        max = student("Max", "Mann");
        gone = student("Gina", "Gone");
        subjectId = await(env.subjects->createSubject(classId, QStringLiteral("Mathe")));
        written = await(env.subjects->createTrack(subjectId, QStringLiteral("Schriftlich"), 2));
        oral = await(env.subjects->createTrack(subjectId, QStringLiteral("Mündlich"), 1.5));
        // Gina leaves before the exams and has no entry in them.
        deactivate(gone);
        test = await(env.exams->create(written, QDateTime(QDate(2024, 10, 7), QTime(8, 0)), QStringLiteral("Test 1")));
        // The five values are the shares needed for grades 1 to 5, and 20 is the maximum. Erika's
        // 17,5 points are 0.875 and Max's 18 are 0.9; both lie between 0.81 and 0.92 and give a 2.
        await(env.exams->switchToPoints(test, {0.92, 0.81, 0.67, 0.5, 0.3}, 20));
        await(env.exams->setPoints(test, erika, 17.5));
        await(env.exams->setPoints(test, max, 18));
        oralExam
            = await(env.exams->create(oral, QDateTime(QDate(2024, 11, 4), QTime(0, 0)), QStringLiteral("Referat")));
        await(env.exams->setGrade(oralExam, erika, Grade::tryParse(QStringLiteral("2+")).value()));
        await(env.exams->setAbsent(oralExam, max, true));
    }
    // The zeros are set before the constructor body runs, so they do not overwrite the ids
    // assigned there.
    std::int64_t erika = 0, max = 0, gone = 0, subjectId = 0, written = 0, oral = 0, test = 0, oralExam = 0;
};

TEST(ExamResultsReport, PointsExamListsPointsGradesAverageDistributionAndKey)
{
    ExamClass cls;
    const GradebookPtr book = cls.gradebook();
    const QStringList text = lines(pdfText(pdfOf(builderFor(book).examResults(*book->exam(cls.test)))));
    // The points in the key are rounded up to the next half: 0.81 * 20 = 16.2 becomes 16,5, where
    // the nearest half would be 16. Max's 18 points stay below the 18,5 needed for a 1. Grade 6
    // has a place in the distribution but no row in the key.
    EXPECT_EQ(text,
        QStringList({
            QStringLiteral("Ergebnisliste Test 1"),
            QStringLiteral("Mathe · Schriftlich · 07.10.2024 · 8a · Schuljahr 24/25 · Erstellt am 14.12.2026"),
            QStringLiteral("Schüler Punkte Note"),
            QStringLiteral("Mann, Max 18 / 20 2"),
            QStringLiteral("Muster, Erika 17,5 / 20 2"),
            QStringLiteral("Durchschnitt: 2,0"),
            QStringLiteral("Notenverteilung"),
            QStringLiteral("1 2 3 4 5 6"),
            QStringLiteral("0 2 0 0 0 0"),
            QStringLiteral("Notenschlüssel"),
            QStringLiteral("Note ab % ab Punkte"),
            QStringLiteral("1 92 % 18,5"),
            QStringLiteral("2 81 % 16,5"),
            QStringLiteral("3 67 % 13,5"),
            QStringLiteral("4 50 % 10"),
            QStringLiteral("5 30 % 6"),
        }))
        << joined(text);
}

TEST(ExamResultsReport, KeyTableRoundsPercentAndPoints)
{
    ExamClass cls;
    // A maximum of 37 gives uneven limits: 0.875 * 37 = 32.375 becomes 32,5, while 0.5 * 37 = 18.5
    // is a half already and stays. A percentage shows a decimal only where it needs one, as in
    // 87,5 against 50. The points already entered are kept, only their maximum changes.
    await(cls.env.exams->setDistribution(cls.test, {0.875, 0.75, 0.6, 0.5, 0.2}, 37));
    const GradebookPtr book = cls.gradebook();
    const std::string text = joined(lines(pdfText(pdfOf(builderFor(book).examResults(*book->exam(cls.test))))));
    EXPECT_THAT(text, HasSubstr("1 87,5 % 32,5"));
    EXPECT_THAT(text, HasSubstr("4 50 % 18,5"));
    EXPECT_THAT(text, HasSubstr("Muster, Erika 17,5 / 37"));
}

TEST(ExamResultsReport, DirectExamHasNoPointsAndNoKey)
{
    ExamClass cls;
    const GradebookPtr book = cls.gradebook();
    const QStringList text = lines(pdfText(pdfOf(builderFor(book).examResults(*book->exam(cls.oralExam)))));
    // Title and subtitle are skipped. A 2+ counts as 1,7 in the average but as a plain 2 in the
    // distribution. Max is listed as absent and counts in neither.
    EXPECT_EQ(text.mid(2),
        QStringList({
            QStringLiteral("Schüler Note"),
            QStringLiteral("Mann, Max Abwesend"),
            QStringLiteral("Muster, Erika 2+"),
            QStringLiteral("Durchschnitt: 1,7"),
            QStringLiteral("Notenverteilung"),
            QStringLiteral("1 2 3 4 5 6"),
            QStringLiteral("0 1 0 0 0 0"),
        }))
        << joined(text);
}

TEST(StudentReport, ListsEachSubjectsExamsAndBothTermGrades)
{
    ExamClass cls;
    cls.subject("Kunst"); // no exams: the table's header row alone
    const GradebookPtr book = cls.gradebook();
    const QStringList erika = lines(pdfText(pdfOf(builderFor(book).studentReport(*book->student(cls.erika)))));
    // Erika's average weighs the tracks: (2 * 2 + 1.7 * 1.5) / 3.5 = 1.87, shown as 1,9. Both
    // exams fall in the first half of the year, so the two terms have the same value. The footnote
    // comes once at the end, not after each subject.
    EXPECT_EQ(erika,
        QStringList({
            QStringLiteral("Notenübersicht Erika Muster"),
            QStringLiteral("8a · Schuljahr 24/25 · Erstellt am 14.12.2026"),
            QStringLiteral("Mathe"),
            QStringLiteral("Bereich Prüfung Datum Note"),
            QStringLiteral("Schriftlich (2) Test 1 07.10.2024 2"),
            QStringLiteral("Mündlich (1,5) Referat 04.11.2024 2+"),
            QStringLiteral("Halbjahresnote: 2* (Durchschnitt 1,9) Jahresnote: 2* (Durchschnitt 1,9)"),
            QStringLiteral("Kunst"),
            QStringLiteral("Bereich Prüfung Datum Note"),
            QStringLiteral("Halbjahresnote: – (Durchschnitt –) Jahresnote: – (Durchschnitt –)"),
            QStringLiteral("* Vorschlag aus dem Durchschnitt, nicht festgelegt."),
        }))
        << joined(erika);

    const std::string max = joined(lines(pdfText(pdfOf(builderFor(book).studentReport(*book->student(cls.max))))));
    // The student report shortens an absence to "abw.", where the exam report writes it out.
    EXPECT_THAT(max, HasSubstr("Mündlich (1,5) Referat 04.11.2024 abw."));
    // The two term parts are set apart by four blanks, not run together.
    const QString raw = pdfText(pdfOf(builderFor(book).studentReport(*book->student(cls.max))));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(Durchschnitt 2,0\\)\\s{2,}Jahresnote")).match(raw).hasMatch())
        << raw.toStdString();
}

TEST(ExamResultsReport, DeactivatedStudentWithoutEntryIsNotListed)
{
    ExamClass cls;
    const GradebookPtr book = cls.gradebook();
    // Gina is both deactivated and without an entry, and she must be missing from the points exam
    // as well as from the direct one.
    for (std::int64_t exam : {cls.test, cls.oralExam}) {
        const QString text = pdfText(pdfOf(builderFor(book).examResults(*book->exam(exam))));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("Gone")));
    }
    // The class overview lists every student, deactivated ones included.
    EXPECT_THAT(pdfText(pdfOf(builderFor(book).classOverview(Term::finalTerm))).toStdString(), HasSubstr("Gone, Gina"));
}

} // namespace
} // namespace kladdora
