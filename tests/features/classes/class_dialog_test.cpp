// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/storage/preferences.h"
#include "features/classes/class_dialog.h"
#include "features/classes/class_flows.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/temp_dir.h"
#include "ui/framework/router.h"
#include "ui/widgets/toast.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Tests the class form in three steps: the rule for the default start year, the dialog by itself,
// and the flows that open it from a page and write its answer to the database. The dialogs are
// given a day as today, so their years do not depend on when the tests run. The answer is empty
// until a valid name is confirmed; the flows then save it, and where a copy is made they show a
// notice and go to the new class. The helper lists years with both ends included, so 2023 to 2026
// gives four.
QList<int> years(int from, int to)
{
    QList<int> list;
    for (int y = from; y <= to; ++y)
        list.append(y);
    return list;
}

// A class as it would come from the database, though none is involved. The second half starts at
// midnight of the given day, the same form the edit flow is expected to store.
SchoolClass storedClass(const QString& name, int startYear, const QDate& secondHalfStart)
{
    SchoolClass c;
    c.id = 11;
    c.name = name;
    c.startYear = startYear;
    c.secondHalfStart = QDateTime(secondHalfStart, QTime(0, 0));
    return c;
}

// Shows the dialog as the flows do and confirms it with Enter in the name field.
std::optional<ClassFormResult> confirmWithEnter(ClassDialog& dialog)
{
    // Shown first, because the key has to reach a visible dialog. The result stays empty if the
    // dialog refuses the name, so a refusal makes the callers' comparison fail.
    dialog.show();
    QTest::keyClick(testkit::child<QLineEdit>(&dialog, "className"), Qt::Key_Return);
    return dialog.formResult();
}

TEST(ClassFormTest, DefaultStartYearChangesOnTheFirstOfAugust)
{
    // The rows stand on both sides of the change and at both ends of the calendar year: January
    // 2025 still belongs to the school year that began in 2024.
    const struct {
        QDate today;
        int year;
    } cases[] = {
        {QDate(2025, 7, 31), 2024},
        {QDate(2025, 8, 1), 2025},
        {QDate(2025, 1, 1), 2024},
        {QDate(2025, 12, 31), 2025},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultStartYear(c.today), c.year) << qPrintable(c.today.toString(Qt::ISODate));
}

TEST(ClassDialogTest, NewClassOffersTheYearsAroundTheDefault)
{
    // The window runs from one year before the default to two years after it: a default of 2024
    // offers 2023 to 2026, and a day later all of it moves up by one.
    const struct {
        QDate today;
        int selected;
        QList<int> options;
    } cases[] = {
        {QDate(2025, 7, 31), 2024, years(2023, 2026)},
        {QDate(2025, 8, 1), 2025, years(2024, 2027)},
    };
    for (const auto& c : cases) {
        ClassDialog dialog(c.today);
        EXPECT_EQ(dialog.mode(), ClassDialog::Mode::newClass);
        EXPECT_EQ(dialog.title(), QStringLiteral("Neue Klasse"));
        EXPECT_EQ(testkit::child<QPushButton>(&dialog, "confirmButton")->text(), QStringLiteral("Anlegen"));
        EXPECT_EQ(testkit::child<QPushButton>(&dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(dialog.selectedYear(), c.selected);
        EXPECT_EQ(dialog.yearOptions(), c.options);
        EXPECT_EQ(testkit::child<QLineEdit>(&dialog, "className")->text(), QString());
        EXPECT_EQ(testkit::child<QLineEdit>(&dialog, "className")->placeholderText(), QStringLiteral("z. B. 7b"));
        // A new class has no field for the second half, and the dialog answers an invalid date
        // when asked for it.
        EXPECT_EQ(dialog.findChild<QDateEdit*>(QStringLiteral("secondHalfStart")), nullptr);
        EXPECT_FALSE(dialog.selectedSecondHalfStart().isValid());
    }
    // Options show as school years, the selected one too.
    ClassDialog dialog(QDate(2025, 8, 1));
    // The first option is the year before the default of 2025, so 2024 reads "24/25".
    EXPECT_EQ(testkit::child<QComboBox>(&dialog, "schoolYear")->itemText(0), QStringLiteral("24/25"));
    EXPECT_EQ(testkit::child<QComboBox>(&dialog, "schoolYear")->currentText(), QStringLiteral("25/26"));
    EXPECT_LE(dialog.width(), 420);
}

TEST(ClassDialogTest, EditAndCopyOfferTheirOwnYears)
{
    // Editing a class of 2019 on a day whose default is 2025.
    ClassDialog edit(
        ClassDialog::Mode::edit, storedClass(QStringLiteral("10c"), 2019, QDate(2020, 2, 3)), QDate(2025, 9, 15));
    // The window around 2025 is 2024 to 2027. The class's own year lies outside and is added in
    // front, since it has to stay selectable when just the name is edited.
    EXPECT_EQ(edit.yearOptions(), (QList<int> {2019, 2024, 2025, 2026, 2027}));
    EXPECT_EQ(edit.selectedYear(), 2019);
    EXPECT_EQ(edit.title(), QStringLiteral("Klasse bearbeiten"));
    EXPECT_EQ(testkit::child<QPushButton>(&edit, "confirmButton")->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(testkit::child<QLineEdit>(&edit, "className")->text(), QStringLiteral("10c"));
    ASSERT_NE(testkit::child<QDateEdit>(&edit, "secondHalfStart"), nullptr);
    EXPECT_EQ(testkit::child<QDateEdit>(&edit, "secondHalfStart")->date(), QDate(2020, 2, 3));
    EXPECT_EQ(testkit::child<QDateEdit>(&edit, "secondHalfStart")->text(), QStringLiteral("03.02.2020"));

    // Copying a class of 2026 on a day whose default is 2024: 2027 is added
    // once, after the window 2023..2026.
    ClassDialog copy(
        ClassDialog::Mode::copy, storedClass(QStringLiteral("7b"), 2026, QDate(2027, 2, 1)), QDate(2025, 3, 1));
    EXPECT_EQ(copy.yearOptions(), years(2023, 2027));
    // A copy is meant for the following school year, so the class of 2026 proposes 2027.
    EXPECT_EQ(copy.selectedYear(), 2027);
    EXPECT_EQ(copy.title(), QStringLiteral("„7b“ für das nächste Schuljahr kopieren"));
    EXPECT_EQ(testkit::child<QPushButton>(&copy, "confirmButton")->text(), QStringLiteral("Anlegen"));
    EXPECT_EQ(testkit::child<QLineEdit>(&copy, "className")->text(), QStringLiteral("7b"));
    EXPECT_EQ(copy.findChild<QDateEdit*>(QStringLiteral("secondHalfStart")), nullptr);

    // A copy whose year lies inside the window repeats nothing.
    ClassDialog inside(
        ClassDialog::Mode::copy, storedClass(QStringLiteral("7b"), 2024, QDate(2025, 2, 1)), QDate(2025, 3, 1));
    // The default is 2024, the window 2023 to 2026, and the proposed year 2025 already part of it.
    EXPECT_EQ(inside.yearOptions(), years(2023, 2026));
    EXPECT_EQ(inside.selectedYear(), 2025);
}

TEST(ClassDialogTest, BlankNameShowsTheErrorAndKeepsTheDialogOpen)
{
    ClassDialog dialog(QDate(2025, 8, 1));
    dialog.show();
    // The name field takes the focus (it has it as soon as the window is active).
    EXPECT_EQ(dialog.focusWidget(), testkit::child<QLineEdit>(&dialog, "className"));
    EXPECT_FALSE(dialog.showsEmptyNameError());

    // Blanks alone count as no name. Enter leaves the dialog open and without an answer.
    QTest::keyClicks(testkit::child<QLineEdit>(&dialog, "className"), QStringLiteral("   "));
    QTest::keyClick(testkit::child<QLineEdit>(&dialog, "className"), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.formResult().has_value());
    EXPECT_TRUE(dialog.showsEmptyNameError());
    EXPECT_EQ(testkit::child<QLabel>(&dialog, "classNameError")->text(), QStringLiteral("Bitte einen Namen eingeben."));

    // Typing does not clear the error; a valid name closes the dialog.
    testkit::child<QLineEdit>(&dialog, "className")->setText(QStringLiteral("  7b  "));
    EXPECT_TRUE(dialog.showsEmptyNameError());
    testkit::child<QPushButton>(&dialog, "confirmButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.formResult().has_value());
    // The blanks around the name are cut off in the answer, not just for the check.
    EXPECT_EQ(dialog.formResult()->name, QStringLiteral("7b"));
}

TEST(ClassDialogTest, NewClassAndCopyAnswerTheDefaultSecondHalfStart)
{
    ClassDialog created(QDate(2025, 8, 1));
    testkit::child<QLineEdit>(&created, "className")->setText(QStringLiteral("5a"));
    // The second half follows the chosen year and not the default: start year 2026 gives 1
    // February 2027.
    created.selectYear(2026);
    EXPECT_EQ(confirmWithEnter(created), (ClassFormResult {QStringLiteral("5a"), 2026, QDate(2027, 2, 1)}));

    // The source class has a day of its own, 3 March 2025. The copy does not take it over but gets
    // 1 February of its new school year.
    ClassDialog copy(
        ClassDialog::Mode::copy, storedClass(QStringLiteral("7b"), 2024, QDate(2025, 3, 3)), QDate(2025, 8, 1));
    testkit::child<QLineEdit>(&copy, "className")->setText(QStringLiteral("8b"));
    EXPECT_EQ(confirmWithEnter(copy), (ClassFormResult {QStringLiteral("8b"), 2025, QDate(2026, 2, 1)}));
}

TEST(ClassDialogTest, SecondHalfStartFollowsTheYearWhenEditing)
{
    // The stored day differs from 1 February, so the test can tell the class's own day from the
    // default one.
    ClassDialog dialog(
        ClassDialog::Mode::edit, storedClass(QStringLiteral("7b"), 2024, QDate(2025, 1, 27)), QDate(2025, 3, 1));

    dialog.selectYear(2025);
    EXPECT_EQ(testkit::child<QDateEdit>(&dialog, "secondHalfStart")->date(), QDate(2026, 2, 1));
    EXPECT_EQ(dialog.selectedSecondHalfStart(), QDate(2026, 2, 1));

    // Back to the class's own year: its stored day again.
    dialog.selectYear(2024);
    EXPECT_EQ(testkit::child<QDateEdit>(&dialog, "secondHalfStart")->date(), QDate(2025, 1, 27));

    // A day picked by hand gives way to the year as well.
    testkit::child<QDateEdit>(&dialog, "secondHalfStart")->setDate(QDate(2025, 2, 10));
    EXPECT_EQ(dialog.selectedSecondHalfStart(), QDate(2025, 2, 10));
    // Choosing another year replaces the picked 10 February 2025 with the default day of the new
    // year.
    dialog.selectYear(2026);
    EXPECT_EQ(dialog.selectedSecondHalfStart(), QDate(2027, 2, 1));

    // A picked day is what is answered.
    testkit::child<QDateEdit>(&dialog, "secondHalfStart")->setDate(QDate(2027, 1, 25));
    EXPECT_EQ(confirmWithEnter(dialog), (ClassFormResult {QStringLiteral("7b"), 2026, QDate(2027, 1, 25)}));
}

// The flows against a real database, started from a page of the shell.
class ClassFlowTest : public testing::Test {
protected:
    AppState& state() const { return app.state(); }
    Router& router() const { return app.router(); }
    QWidget* page() const { return app.page(); }
    // Taken from the running program, so the tests write through the same repository that its
    // services hold.
    ClassRepository& classes() const { return *state().data().services().classRepository; }

    QList<SchoolClass> allClasses() const
    {
        // Reads the table anew on each call, which allows it to be polled inside waitUntil().
        return await(
            state().data().services().database->run([](SqlContext& ctx) { return ClassRepository::readAll(ctx); }));
    }

    // Each test gets its own fixture and with it a freshly started program, without classes at
    // first.
    testkit::RunningApp app;
};

TEST_F(ClassFlowTest, EditSavesNameYearAndSecondHalfStartWithoutNavigating)
{
    const std::int64_t id = await(classes().create(QStringLiteral("7b"), 2024));
    router().go(Routes::schoolClass(id));
    const SchoolClass before = allClasses().front();

    // The flow returns the open dialog at once and goes on when it is confirmed, so the test can
    // fill in the fields in between.
    ClassDialog* dialog = editClass(page(), state(), before, QDate(2025, 3, 1));
    testkit::child<QLineEdit>(dialog, "className")->setText(QStringLiteral(" 7c "));
    // The year has to be chosen before the day: changing it afterwards would put the day back to 1
    // February 2026.
    dialog->selectYear(2025);
    testkit::child<QDateEdit>(dialog, "secondHalfStart")->setDate(QDate(2026, 1, 30));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();

    // The click returns before the write is done, so the table is polled until the new name shows.
    // The other values are read after that.
    ASSERT_TRUE(waitUntil([&] { return allClasses().front().name == QStringLiteral("7c"); }));
    const SchoolClass after = allClasses().front();
    EXPECT_EQ(after.id, id);
    EXPECT_EQ(after.startYear, 2025);
    EXPECT_EQ(after.secondHalfStart, QDateTime(QDate(2026, 1, 30), QTime(0, 0)));
    EXPECT_EQ(router().location(), Routes::schoolClass(id));
}

TEST_F(ClassFlowTest, DuplicateTellsSoAndGoesToTheCopy)
{
    const std::int64_t id = await(classes().create(QStringLiteral("7b"), 2024));
    router().go(Routes::schoolClass(id));

    ClassDialog* dialog = duplicateClass(page(), state(), router(), allClasses().front(), QDate(2025, 3, 1));
    EXPECT_EQ(dialog->selectedYear(), 2025);
    testkit::child<QLineEdit>(dialog, "className")->setText(QStringLiteral("8b"));
    QTest::keyClick(testkit::child<QLineEdit>(dialog, "className"), Qt::Key_Return);

    // The flow goes to the copy once it exists, so the new route both ends the wait and supplies
    // the id of the copy.
    ASSERT_TRUE(waitUntil([&] { return router().location() != Routes::schoolClass(id); }));
    const auto copyId = classIdFromPath(router().location());
    ASSERT_TRUE(copyId.has_value());
    const QList<SchoolClass> all = allClasses();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.front().id, *copyId); // 2025 comes first
    EXPECT_EQ(all.front().name, QStringLiteral("8b"));
    // No day was entered, so the copy has the default one for its start year 2025.
    EXPECT_EQ(all.front().secondHalfStart.date(), QDate(2026, 2, 1));

    ToastHost* host = ToastHost::find(app.shell());
    ASSERT_NE(host, nullptr);
    // Needed before last(), which must not be called on an empty list.
    ASSERT_FALSE(host->toasts().isEmpty());
    EXPECT_EQ(host->toasts().last()->text(),
        QStringLiteral("Klasse kopiert. Schüler, Fächer und Bereiche wurden übernommen."));
    EXPECT_FALSE(host->toasts().last()->isError());
}

TEST_F(ClassFlowTest, FailedWriteShowsTheErrorAndStaysWhereItIs)
{
    const std::int64_t id = await(classes().create(QStringLiteral("7b"), 2024));
    router().go(Routes::schoolClass(id));
    // A real class with a changed id: its name is valid, so the dialog accepts it and the failure
    // comes from the write.
    SchoolClass missing = allClasses().front();
    missing.id = id + 50; // no such class

    ClassDialog* dialog = duplicateClass(page(), state(), router(), missing, QDate(2025, 3, 1));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();

    ToastHost* host = nullptr;
    // The host is looked up in each round, because it may not exist before the first notice. The
    // wait thus ends with a host that has at least one notice.
    ASSERT_TRUE(waitUntil([&] { return (host = ToastHost::find(app.shell())) && !host->toasts().isEmpty(); }));
    EXPECT_TRUE(host->toasts().last()->isError());
    EXPECT_EQ(host->toasts().last()->text(), QStringLiteral("Die Klasse ist nicht mehr vorhanden."));
    EXPECT_EQ(router().location(), Routes::schoolClass(id));
    // The failed copy must not leave a class behind.
    EXPECT_EQ(allClasses().size(), 1);
}

TEST_F(ClassFlowTest, FlowStopsQuietlyWhenTheCallingScreenIsGone)
{
    // The screen goes away while the dialog is open: the dialog goes with it
    // and nothing is written.
    router().go(QStringLiteral("/settings"));
    // Both are guarded pointers, which turn null when the page and the dialog are destroyed. Plain
    // ones could not be checked after that.
    QPointer<QWidget> settings = page();
    QPointer<ClassDialog> dialog = createClass(settings, state(), router());
    testkit::child<QLineEdit>(dialog, "className")->setText(QStringLiteral("7b"));
    router().go(QStringLiteral("/deleted-classes"));
    // Objects given to deleteLater() are normally deleted when control returns to the event loop.
    // This call does it at once, so the two checks below see the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings);
    EXPECT_FALSE(dialog);
    // A flow that went on without its dialog would get its turn here, before the table is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(allClasses().isEmpty());
}

} // namespace
} // namespace kladdora
