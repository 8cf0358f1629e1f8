// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/class_repository.h"
#include "data/repositories/student_repository.h"
#include "data/repositories/subject_repository.h"
#include "features/classes/class_screen.h"
#include "features/classes/overview_model.h"
#include "features/classes/overview_table.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_scaffold.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// Drives the class screen inside a running application and checks what a user would see: header,
// tabs, renaming, deletion with confirmation and restore, a class that vanishes, and the stages of
// the overview tab. Tests write rows through the repositories, open the class by its route with
// openClass, then click or change data and look at the widgets. Changes in the database reach the
// widgets through the event loop, so checks that follow one wait with waitUntil. Google Test
// builds a new fixture for each test, so no classes or notices carry over.
class ClassScreenTest : public testing::Test {
protected:
    // Blocks until the row is stored and returns its id. The default year 2024 is what the header
    // shows as "Schuljahr 24/25".
    std::int64_t createClass(const QString& name, int startYear = 2024)
    {
        return await(app.services().classRepository->create(name, startYear));
    }
    // The third field, the avatar seed, is simply both names joined, "LeaAdler" for Lea Adler, so
    // it is stable from run to run.
    std::int64_t addStudent(std::int64_t classId, const QString& first, const QString& last)
    {
        return await(app.services().studentRepository->create(classId, StudentFields {first, last, first + last, {}}));
    }
    // Creates the bare subject without tracks or exams, which is enough for the overview to leave
    // its "Noch keine Fächer" stage.
    std::int64_t addSubject(std::int64_t classId, const QString& name)
    {
        return await(app.services().subjectRepository->createSubject(classId, name));
    }

    // Opens the class and waits until its header shows.
    ClassScreen* openClass(std::int64_t classId)
    {
        auto* screen = app.open<ClassScreen>(Routes::schoolClass(classId));
        // The page of a class shown before goes now, not later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The search goes by object name, which the pages of two classes share. With the old page
        // still alive it could be found at once and the wait would end before the new class is
        // there. The null check comes first because the predicate dereferences the screen. Callers
        // get null for a missing screen as well as for a page that does not appear.
        if (!screen || !waitUntil([&] { return screen->findChild<ScreenScaffold*>(QStringLiteral("classPage")); }))
            return nullptr;
        return screen;
    }

    // Reads the list straight from the database rather than from a widget, so a test can tell a
    // real deletion from one that is only shown.
    QList<CheckpointInfo> deletedClasses() const
    {
        return await(
            app.services().database->run([](SqlContext& ctx) { return CheckpointService::readDeletedClasses(ctx); }));
    }

    // Labels in the order the page holds its actions. A button without text is listed by its
    // accessible name, so it still has an entry to compare. Each action has to be a QPushButton,
    // because the cast is not checked.
    static QStringList actionTexts(const ScreenScaffold* page)
    {
        QStringList texts;
        for (QWidget* action : page->actions())
            texts << (static_cast<QPushButton*>(action)->text().isEmpty() ? action->accessibleName()
                                                                          : static_cast<QPushButton*>(action)->text());
        return texts;
    }

    // Waits for the confirmation and answers it with its confirm button.
    bool confirmDialog(const QString& expectedTitle, const QString& expectedDescription)
    {
        ConfirmDialog* dialog = nullptr;
        // The predicate also stores the dialog it finds, so the pointer is valid exactly when the
        // wait succeeds. False means that no dialog came up; wrong texts are reported by the
        // EXPECT lines but still lead to the click.
        if (!waitUntil([&] { return (dialog = app.root->findChild<ConfirmDialog*>()) != nullptr; }))
            return false;
        EXPECT_EQ(dialog->title(), expectedTitle);
        EXPECT_EQ(child<QLabel>(dialog, "confirmDescription")->text(), expectedDescription);
        // A destructive question: red confirm button, "Abbrechen" the default.
        EXPECT_EQ(
            child<QPushButton>(dialog, "confirmButton")->property("kind").toString(), QStringLiteral("destructive"));
        EXPECT_TRUE(child<QPushButton>(dialog, "cancelButton")->isDefault());
        child<QPushButton>(dialog, "confirmButton")->click();
        return true;
    }

    // Owns the window, the router and the services the tests reach into. Widgets found through it
    // must not be used after it is gone.
    testkit::RunningApp app;
};

// Checks the fixed parts of the page for a fresh class. The action list is compared as a whole, so
// an added, missing or reordered button fails the test.
TEST_F(ClassScreenTest, HeaderActionsAndTabs)
{
    const std::int64_t id = createClass(QStringLiteral("7b"));
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    auto* page = child<ScreenScaffold>(screen, "classPage");
    EXPECT_EQ(page->title(), QStringLiteral("7b"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Schuljahr 24/25"));
    EXPECT_EQ(actionTexts(page),
        (QStringList {QStringLiteral("Bearbeiten"), QStringLiteral("Bericht"), QStringLiteral("Neues Schuljahr"),
            QStringLiteral("Sicherungspunkte"), QStringLiteral("Klasse löschen")}));
    // The shell hands the screen the report dialog.
    EXPECT_TRUE(child<QPushButton>(page, "classReportButton")->isEnabled());
    EXPECT_EQ(child<QPushButton>(page, "deleteClassButton")->property("kind").toString(), QStringLiteral("ghost"));
    EXPECT_EQ(child<QPushButton>(page, "deleteClassButton")->toolTip(), QStringLiteral("Klasse löschen"));

    auto* tabs = child<QTabBar>(page, "classTabs");
    EXPECT_LE(tabs->width(), 480);
    // Stops the test on a wrong count, since the texts below are read by index.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Schüler"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Fächer"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Übersicht"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The route is compared directly after the click without a wait, so the navigation has to
    // happen within the click handler.
    child<QPushButton>(page, "checkpointsButton")->click();
    EXPECT_EQ(app.router().location(), Routes::checkpoints(id));
}

// Tells two kinds of change apart: new data for the shown class must leave page, tab and tab
// content alone, while a different class gets a page of its own inside the same screen.
TEST_F(ClassScreenTest, RenameKeepsTheTabAndAnotherClassStartsOnSchueler)
{
    const std::int64_t a = createClass(QStringLiteral("7b"));
    const std::int64_t b = createClass(QStringLiteral("8c"));
    ClassScreen* screen = openClass(a);
    ASSERT_NE(screen, nullptr);
    auto* page = child<ScreenScaffold>(screen, "classPage");
    child<QTabBar>(page, "classTabs")->setCurrentIndex(2);
    // Kept for comparison by pointer further down. An overview that was rebuilt during the rename
    // would have the same object name but another address.
    QWidget* overview = child<QStackedWidget>(page, "classTabPages")->currentWidget();
    EXPECT_EQ(overview->objectName(), QStringLiteral("classOverviewTab"));

    // A change of the class updates the header of the same page.
    await(app.services().classRepository->update(a, ClassFields {QStringLiteral("7c"), 2025, {}}));
    // The update has been stored by now, but the screen hears of it later. Once the title has
    // changed, the subtitle and the identity checks below can be read directly.
    ASSERT_TRUE(waitUntil([&] { return page->title() == QStringLiteral("7c"); }));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Schuljahr 25/26"));
    EXPECT_EQ(screen->findChild<ScreenScaffold*>(QStringLiteral("classPage")), page);
    EXPECT_EQ(child<QTabBar>(page, "classTabs")->currentIndex(), 2);
    EXPECT_EQ(child<QStackedWidget>(page, "classTabPages")->currentWidget(), overview);

    // Another class reuses the screen and starts on the first tab.
    EXPECT_EQ(openClass(b), screen);
    // Existence alone is not enough here: the page must be visible and carry the new name before
    // its tab is read.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = screen->findChild<ScreenScaffold*>(QStringLiteral("classPage"));
        return shown && shown->isVisible() && shown->title() == QStringLiteral("8c");
    }));
    EXPECT_EQ(child<QTabBar>(screen, "classTabs")->currentIndex(), 0);
}

// Follows a deletion from the button through the confirmation to the start page. The class must
// then be in the list of deleted ones, which is where the dialog text says it can be restored.
TEST_F(ClassScreenTest, DeleteAsksThenGoesToTheStartAndListsTheClassAsDeleted)
{
    const std::int64_t id = createClass(QStringLiteral("5a"));
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    child<QPushButton>(screen, "deleteClassButton")->click();
    ASSERT_TRUE(confirmDialog(QStringLiteral("Klasse „5a“ löschen?"),
        QStringLiteral("Alle Schüler, Fächer und Noten der Klasse werden gelöscht. Die Klasse kann unter „Gelöschte "
                       "Klassen“ wiederhergestellt werden.")));

    // Reaching the start route is the sign that the deletion went through; the notice and the
    // database are examined only after that.
    ASSERT_TRUE(waitUntil([&] { return app.router().location() == Routes::start(); }));
    EXPECT_TRUE(testkit::toastTexts(app.root.get()).contains(QStringLiteral("Klasse „5a“ gelöscht")));
    const auto deleted = deletedClasses();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.front().className, QStringLiteral("5a"));
}

// Deletes a class that has a student, a subject and a manual checkpoint, then restores it from the
// notice and compares the database row by row with its state before.
TEST_F(ClassScreenTest, ADeletedClassComesBackFromItsNotice)
{
    // Gives notices with an action a longer life. Otherwise the notice could expire during the
    // waits before its button is clicked.
    ToastHost::forWidget(app.root.get())->setActionLifetime(600000);
    const std::int64_t id = createClass(QStringLiteral("5a"));
    addStudent(id, QStringLiteral("Lea"), QStringLiteral("Adler"));
    addSubject(id, QStringLiteral("Mathe"));
    await(app.services().checkpointRepository->createManual(id, QStringLiteral("Vorher")));
    // Taken after the setup and before the deletion, so it holds exactly what the restore has to
    // bring back.
    const QStringList before = testkit::dumpTables(*app.services().database);
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    child<QPushButton>(screen, "deleteClassButton")->click();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app.root->findChild<ConfirmDialog*>()) != nullptr; }));
    child<QPushButton>(dialog, "confirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return app.router().location() == Routes::start(); }));
    ASSERT_EQ(deletedClasses().size(), 1);

    // The class screen is gone by now; the notice lives on the window.
    Toast* notice = nullptr;
    // Text and action must both match, so a plain message with the same words is not taken for the
    // one that can undo. The loop keeps the last match.
    ASSERT_TRUE(waitUntil([&] {
        for (Toast* toast : testkit::toasts(app.root.get()))
            if (toast->text() == QStringLiteral("Klasse „5a“ gelöscht") && toast->hasAction())
                notice = toast;
        return notice != nullptr;
    }));
    child<QPushButton>(notice, "toastAction")->click();
    // The restore runs after the click returns, and its own notice marks the end. The database is
    // read only then.
    EXPECT_TRUE(
        waitUntil([&] { return testkit::toastTexts(app.root.get()).contains(QStringLiteral("Wiederhergestellt")); }));
    EXPECT_TRUE(deletedClasses().isEmpty());
    // Its rows and checkpoints as before; only the used checkpoint id stays used.
    QStringList after = testkit::dumpTables(*app.services().database);
    // SQLite keeps the highest id given out per AUTOINCREMENT table in sqlite_sequence. That
    // counter does not go back when rows vanish, so the row for checkpoints may differ after a
    // correct restore.
    const auto sequence
        = [](const QString& row) { return row.startsWith(QStringLiteral("sqlite_sequence|checkpoints")); };
    // Dropped from both lists, so the remaining rows can be compared for plain equality, order
    // included.
    after.removeIf(sequence);
    QStringList expected = before;
    expected.removeIf(sequence);
    EXPECT_EQ(after, expected);
    // Opening by the old id shows that the class came back under the same key and that earlier
    // routes to it still work.
    ClassScreen* back = openClass(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(child<ScreenScaffold>(back, "classPage")->title(), QStringLiteral("5a"));
}

// The counterpart to the deletion tests: the same dialog is answered with its cancel button, after
// which route and database must be as before.
TEST_F(ClassScreenTest, CancelledDeleteChangesNothing)
{
    const std::int64_t id = createClass(QStringLiteral("5a"));
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    child<QPushButton>(screen, "deleteClassButton")->click();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app.root->findChild<ConfirmDialog*>()) != nullptr; }));
    child<QPushButton>(dialog, "cancelButton")->click();
    // Runs the events the click has queued, so that a navigation posted by mistake would show in
    // the route checked next.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.router().location(), Routes::schoolClass(id));
    EXPECT_TRUE(deletedClasses().isEmpty());
}

// Removes the class through the repository, not through the screen's own button. The screen then
// has to explain the loss in place and must not leave the route.
TEST_F(ClassScreenTest, ClassDeletedWhileOpenSaysSo)
{
    const std::int64_t id = createClass(QStringLiteral("5a"));
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    await(app.services().classRepository->remove(id));
    ASSERT_TRUE(waitUntil([&] {
        auto* line = screen->findChild<QLabel*>(QStringLiteral("classMissingText"));
        return line && line->isVisible();
    }));
    EXPECT_EQ(child<QLabel>(screen, "classMissingText")->text(), QStringLiteral("Diese Klasse existiert nicht mehr."));
    EXPECT_EQ(app.router().location(), Routes::schoolClass(id));
}

// The overview tab says what is missing before it shows the table.
TEST_F(ClassScreenTest, OverviewStatesInOrder)
{
    const std::int64_t id = createClass(QStringLiteral("7b"));
    ClassScreen* screen = openClass(id);
    ASSERT_NE(screen, nullptr);
    // Index 2 is "Übersicht". A newly shown class starts on the first tab, so this has to be
    // repeated after the switch to the second class.
    child<QTabBar>(screen, "classTabs")->setCurrentIndex(2);
    auto* tab = child<QWidget>(screen, "classOverviewTab");
    // Gives an empty string while the message view is absent or hidden, so a text left in a hidden
    // view does not count as shown.
    const auto message = [&] {
        auto* view = tab->findChild<QWidget*>(QStringLiteral("overviewMessage"));
        return view && view->isVisible() ? view->findChild<QLabel*>()->text() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return message() == QStringLiteral("Noch keine Schüler in dieser Klasse."); }));

    // A subject alone does not change that: students come first.
    addSubject(id, QStringLiteral("Mathe"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return message() == QStringLiteral("Noch keine Schüler in dieser Klasse."); }));

    // This class has a student but no subject, which leads to the next stage: the message now asks
    // for subjects.
    const std::int64_t other = createClass(QStringLiteral("8a"));
    addStudent(other, QStringLiteral("Ida"), QStringLiteral("Berg"));
    ClassScreen* second = openClass(other);
    ASSERT_EQ(second, screen);
    child<QTabBar>(screen, "classTabs")->setCurrentIndex(2);
    // The second class has its own page and tab. The earlier tab pointer, and the message lambda
    // that captured it, belong to the page of 7b and must not be used from here on.
    auto* otherTab = child<QStackedWidget>(screen, "classTabPages")->currentWidget();
    ASSERT_EQ(otherTab->objectName(), QStringLiteral("classOverviewTab"));
    EXPECT_TRUE(waitUntil([&] {
        auto* view = otherTab->findChild<QWidget*>(QStringLiteral("overviewMessage"));
        return view && view->isVisible()
            && view->findChild<QLabel*>()->text() == QStringLiteral("Noch keine Fächer in dieser Klasse.");
    }));

    // Students and subjects: the term selection over the table.
    addSubject(other, QStringLiteral("Deutsch"));
    // The subject was added while the tab was open, so the switch from message to content has to
    // come from the data change alone.
    ASSERT_TRUE(waitUntil([&] {
        auto* content = otherTab->findChild<QWidget*>(QStringLiteral("overviewContent"));
        return content && content->isVisible();
    }));
    auto* terms = child<QComboBox>(otherTab, "termSelection");
    EXPECT_EQ(terms->width(), 200);
    ASSERT_EQ(terms->count(), 2);
    EXPECT_EQ(terms->itemText(0), QStringLiteral("Halbjahr"));
    EXPECT_EQ(terms->itemText(1), QStringLiteral("Jahresende"));
    EXPECT_EQ(terms->currentText(), QStringLiteral("Jahresende"));
    EXPECT_NE(otherTab->findChild<OverviewTable*>(QStringLiteral("overviewTable")), nullptr);

    // The selection sets the table's term; the table stays.
    auto* grid = child<QTableView>(otherTab, "overviewGrid");
    auto* model = qobject_cast<OverviewModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    // The model has to start on the same term as the selection, "Jahresende"; otherwise the table
    // would show other grades than its label says.
    EXPECT_EQ(model->term(), Term::finalTerm);
    // Index 0 is "Halbjahr". The model's term is read right after, so the selection must pass it
    // on synchronously.
    terms->setCurrentIndex(0);
    EXPECT_EQ(model->term(), Term::midterm);
    EXPECT_EQ(child<QTableView>(otherTab, "overviewGrid"), grid);

    // Another student keeps the same table (updated in place).
    auto* table = child<OverviewTable>(otherTab, "overviewTable");
    // Adler sorts before Berg, so the new row goes in front of the existing one, not merely at the
    // end.
    addStudent(other, QStringLiteral("Ben"), QStringLiteral("Adler"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        waitUntil([&] { return otherTab->findChild<OverviewTable*>(QStringLiteral("overviewTable")) == table; }));
}

} // namespace
} // namespace kladdora
