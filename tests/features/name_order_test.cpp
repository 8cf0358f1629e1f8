// SPDX-License-Identifier: GPL-3.0-or-later
// One class whose names only German collation orders, shown on every screen
// and report that lists its students: each must show the same order.

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/overview_model.h"
#include "features/exams/entry_list.h"
#include "features/exams/entry_row.h"
#include "features/exams/exam_page.h"
#include "features/exams/exam_screen.h"
#include "features/reports/report_builder.h"
#include "features/students/student_list.h"
#include "features/students/student_row.h"
#include "features/students/students_tab.h"
#include "l10n/app_localizations.h"
#include "testkit/class_fixture.h"
#include "testkit/pdf_tools.h"
#include "testkit/running_app.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/elided_label.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// The names of `germanNamesInOrder()` in the order they occur in `text`,
// one per line at most.
QStringList namesIn(const QString& text)
{
    // The result follows the lines of the text, not the known order, so names listed in the wrong
    // order come out in the wrong order. A name that turns up on a second line is added again, and
    // a missing one is left out; both make the comparison with the full list fail.
    const QStringList known = germanNamesInOrder();
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        for (const QString& name : known) {
            if (line.contains(name))
                found.append(name);
        }
    }
    return found;
}

class NameOrderTest : public testing::Test {
protected:
    // The app is built here and not in the constructor because the callback writes to `fixture`,
    // which is declared after `running` and has to exist by then. A widget reports focus only in
    // the active window, so the rename test depends on setActiveWindow().
    void SetUp() override
    {
        running.emplace(
            [this](Services& s) { fixture = ClassFixtureBuilder(s).build(ClassFixtureSize::germanNames()); });
        QApplication::setActiveWindow(running->root.get());
    }

    const Services& services() const { return running->services(); }

    // Opens the class page and polls until the list has one row per student. Page, tab and list
    // are looked up afresh on each poll, since the page may still be changing. The result of the
    // wait is not passed on: after a timeout the caller gets null if no list was found, or else
    // the list with the rows it has by then.
    StudentList* studentList()
    {
        running->router().go(Routes::schoolClass(fixture.classId));
        StudentList* list = nullptr;
        waitUntil([&] {
            auto* tab = running->page()->findChild<StudentsTab*>(QStringLiteral("studentsTab"));
            list = tab ? tab->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
            return list && list->rows().size() == fixture.studentIds.size();
        });
        return list;
    }
    static QStringList shownNames(StudentList* list)
    {
        QStringList names;
        // The full text is compared because a narrow row may paint the name shortened.
        for (StudentRow* row : list->rows())
            names.append(child<ElidedLabel>(row, "studentName")->fullText());
        return names;
    }

    // Waits until the live value has data and that data is not a null pointer; after a timeout it
    // returns null.
    GradebookPtr gradebook()
    {
        LiveValue<GradebookPtr>* live = running->state().data().gradebook(fixture.classId);
        if (!waitUntil([&] { return live->value().hasData() && live->value().value(); }))
            return nullptr;
        return live->value().value();
    }
    // The creation time is fixed, so the text of the reports does not depend on the day the tests
    // run.
    ReportBuilder reports()
    {
        return ReportBuilder(
            gradebook(), ReportFonts::load(), AppLocalizations::of(), 1, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    }

    std::optional<testkit::RunningApp> running;
    ClassFixture fixture;
};

TEST_F(NameOrderTest, StudentsTab)
{
    StudentList* list = studentList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownNames(list), germanNamesInOrder());
}

TEST_F(NameOrderTest, ARenameMovesTheRowToItsGermanPlaceKeepingItAndItsFocus)
{
    StudentList* list = studentList();
    ASSERT_NE(list, nullptr);
    // "Zimmermann, Ida" becomes "Ähre, Ida": from the end to just after
    // Adler, where "Ä" belongs beside "A".
    StudentRow* ida = list->rows().last();
    QPushButton* edit = child<QPushButton>(ida, "editStudentButton");
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
    // The id is copied before the update, and the avatar seed is handed back unchanged so that
    // only the name differs.
    const std::int64_t idaId = ida->student().id;
    await(services().studentRepository->update(
        idaId, {QStringLiteral("Ida"), QStringLiteral("Ähre"), ida->student().avatarSeed, {}}));

    // Index 1 is the place right after the first name. Plain code point order would put "Ä" behind
    // "Z" and leave the row at the end, so this list can only be met by German collation.
    QStringList expected = germanNamesInOrder();
    expected.removeLast();
    expected.insert(1, QStringLiteral("Ähre, Ida"));
    EXPECT_TRUE(waitUntil([&] { return shownNames(list) == expected; })) << shownNames(list).join(" | ").toStdString();
    // The same row object must have moved. A row built anew could show the right name, but its
    // button would not be the one that was given the focus.
    EXPECT_EQ(list->rows().at(1), ida);
    EXPECT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
}

TEST_F(NameOrderTest, OverviewTable)
{
    running->router().go(Routes::schoolClass(fixture.classId));
    QTabBar* tabs = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tabs = running->page()->findChild<QTabBar*>(QStringLiteral("classTabs"))); }));
    // The overview is the third tab. Its grid is looked up inside the wait below, as it may not
    // exist, or may have no model or rows, right after the switch.
    tabs->setCurrentIndex(2);
    QTableView* grid = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        grid = running->page()->findChild<QTableView*>(QStringLiteral("overviewGrid"));
        return grid && grid->model() && grid->model()->rowCount() == fixture.studentIds.size();
    }));
    QStringList names;
    // Column 0 holds the names. They are read from the model the view itself uses, so the order is
    // the one on screen.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names.append(grid->model()->index(row, 0).data().toString());
    EXPECT_EQ(names, germanNamesInOrder());
}

TEST_F(NameOrderTest, ExamList)
{
    const std::int64_t examId = fixture.examIds.first();
    running->router().go(Routes::exam(fixture.classId, examId));
    EntryList* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Each step may still yield null: another screen may be current, or the view may hold
        // something other than the exam page while it loads. The check of the exam id keeps a page
        // for a different exam from being accepted.
        auto* screen = qobject_cast<ExamScreen*>(running->page());
        auto* page = screen ? qobject_cast<ExamPage*>(child<AsyncView>(screen, "examView")->content()) : nullptr;
        list = page && page->examId() == examId ? page->findChild<EntryList*>(QStringLiteral("entryList")) : nullptr;
        return list && list->rows().size() == fixture.studentIds.size();
    }));
    QStringList names;
    for (EntryRow* row : list->rows())
        names.append(row->shownName());
    EXPECT_EQ(names, germanNamesInOrder());
}

TEST_F(NameOrderTest, ClassReportAndExamReport)
{
    const QString classText = testkit::pdfText(reports().classOverview(Term::finalTerm)->toPdf());
    EXPECT_EQ(namesIn(classText), germanNamesInOrder()) << classText.toStdString();

    // `exam` is a plain pointer obtained from `book`, so `book` is kept in a local variable for as
    // long as `exam` is used.
    const GradebookPtr book = gradebook();
    ASSERT_NE(book, nullptr);
    const Exam* exam = book->exam(fixture.examIds.first());
    ASSERT_NE(exam, nullptr);
    const QString examText = testkit::pdfText(reports().examResults(*exam)->toPdf());
    EXPECT_EQ(namesIn(examText), germanNamesInOrder()) << examText.toStdString();
}

} // namespace
} // namespace kladdora
