// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "domain/date_format.h"
#include "features/checkpoints/checkpoint_screen.h"
#include "features/checkpoints/checkpoint_tile.h"
#include "features/checkpoints/create_checkpoint_dialog.h"
#include "features/checkpoints/deleted_classes_screen.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/class_data_env.h"
#include "testkit/find_child.h"
#include "testkit/log_capture.h"
#include "testkit/running_app.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/router.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Tests the checkpoint tile on its own, then the checkpoint screen and the screen of deleted
// classes inside the running program over its database. A screen test first calls start(), because
// the fixture's accessors reach through the program it creates. It then writes through the
// repositories or presses buttons, and compares what the tiles, notices, router and database show
// afterwards. Writes and reloads finish later than the call that causes them, so the expectations
// mostly poll with waitUntil() before they read a tile. Times are built to the minute, which
// matches the titles, such as "03.02.2025, 14:05".
QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Builds a checkpoint without a database. The kind stays empty and just its name is set, so a tile
// made from this has to find its text by kindName: "manual" still becomes "Manuell", and an
// unknown name can be tried too. The time is fixed, which lets the tests spell out the title.
CheckpointInfo info(const QString& kindName, std::optional<QString> label)
{
    CheckpointInfo checkpoint;
    checkpoint.id = 4;
    checkpoint.classId = 9;
    checkpoint.className = QStringLiteral("7b");
    checkpoint.startYear = 2024;
    checkpoint.createdAt = at(2025, 2, 3, 14, 5);
    checkpoint.kindName = kindName;
    checkpoint.kind = std::nullopt;
    checkpoint.label = std::move(label);
    return checkpoint;
}

// Reads the label inside the tile, so an expectation compares what is displayed and not the data
// the tile was given.
QString titleOf(const CheckpointTile* tile)
{
    return testkit::child<QLabel>(tile, "checkpointTitle")->text();
}
QString kindOf(const CheckpointTile* tile)
{
    return testkit::child<QLabel>(tile, "checkpointKind")->text();
}

// A label that is present but empty must look the same as none: the third row expects "Manuell"
// without a trailing dot. With a label, the kind and the label are joined by " · ".
TEST(CheckpointTileTest, SecondLineIsTheKindAndTheLabelIfAny)
{
    const struct {
        QString kind;
        std::optional<QString> label;
        QString shown;
    } cases[] = {
        {QStringLiteral("sessionStart"), std::nullopt, QStringLiteral("Sitzungsbeginn")},
        {QStringLiteral("manual"), std::nullopt, QStringLiteral("Manuell")},
        {QStringLiteral("manual"), QString(), QStringLiteral("Manuell")},
        {QStringLiteral("manual"), QStringLiteral("Vor den Zeugnissen"),
            QStringLiteral("Manuell · Vor den Zeugnissen")},
        {QStringLiteral("beforeRestore"), std::nullopt, QStringLiteral("Vor Wiederherstellung")},
        {QStringLiteral("beforeDelete"), std::nullopt, QStringLiteral("Vor Löschen")},
        // A kind this program does not know is shown by its identifier.
        {QStringLiteral("nightly"), std::nullopt, QStringLiteral("nightly")},
        {QStringLiteral("nightly"), QStringLiteral("Server"), QStringLiteral("nightly · Server")},
    };
    // No title is passed, so the tile has to fall back on the creation time, whatever its kind or
    // label. The loop checks this for each row along with the second line.
    for (const auto& c : cases) {
        CheckpointTile tile(info(c.kind, c.label), std::nullopt, true);
        EXPECT_EQ(kindOf(&tile), c.shown) << qPrintable(c.kind);
        EXPECT_EQ(titleOf(&tile), QStringLiteral("03.02.2025, 14:05")) << qPrintable(c.kind);
    }
}

TEST(CheckpointTileTest, GivenTitleAndDeleteButtonAreOptional)
{
    // Built without a title but with the delete button; the button's texts carry the creation
    // time, so that several tiles in a list can be told apart by their buttons.
    CheckpointTile withDelete(info(QStringLiteral("manual"), std::nullopt), std::nullopt, true);
    auto* remove = testkit::child<QPushButton>(&withDelete, "deleteButton");
    // Icon only: named for assistive tools and explained by a tooltip.
    EXPECT_TRUE(remove->text().isEmpty());
    EXPECT_FALSE(remove->icon().isNull());
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Sicherungspunkt 03.02.2025, 14:05 löschen"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Sicherungspunkt 03.02.2025, 14:05 löschen"));
    EXPECT_EQ(testkit::child<QPushButton>(&withDelete, "restoreButton")->text(), QStringLiteral("Wiederherstellen"));

    // The opposite choice: a given title takes the place of the creation time, and the last
    // argument leaves the delete button out.
    CheckpointTile titled(info(QStringLiteral("beforeDelete"), std::nullopt), QStringLiteral("7b (24/25)"), false);
    EXPECT_EQ(titleOf(&titled), QStringLiteral("7b (24/25)"));
    // The button must not exist at all; a hidden one would still be found here and fail the test.
    // The restore button stays in both forms.
    EXPECT_EQ(titled.findChild<QPushButton*>(QStringLiteral("deleteButton")), nullptr);
    EXPECT_NE(titled.findChild<QPushButton*>(QStringLiteral("restoreButton")), nullptr);
}

// The real root with the shell over a temporary data directory.
class CheckpointScreensTest : public testing::Test {
protected:
    // Starts the program; `fill` first writes to the data as an earlier run
    // of the program would have.
    void start(const DatabaseFill& fill = {})
    {
        // The program is built here and not with the fixture, so that each test can pass its own
        // fill. Calling start() twice in a test would destroy the first program together with all
        // pointers taken from it.
        running.emplace(fill);
        // Notices stay until the test is done with them.
        ToastHost::forWidget(app())->setLifetime(600000);
    }

    // This and the accessors below dereference `running`, so they need start() to have been called
    // before.
    RootWidget* app() const { return running->root.get(); }
    AppShell* shell() const { return running->shell(); }
    AppState& state() const { return running->state(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }
    Router& router() const { return running->router(); }
    QWidget* page() const { return running->page(); }

    std::int64_t createClass(const QString& name, int startYear)
    {
        // Waits for the write and hands back the new id, so the caller can use it in a route or
        // another write at once.
        return await(services().classRepository->create(name, startYear));
    }
    std::int64_t createManual(std::int64_t classId, const QString& label)
    {
        return await(services().checkpointRepository->createManual(classId, label));
    }
    // Gives a checkpoint a known time of creation.
    void setCreatedAt(std::int64_t checkpointId, const QDateTime& time)
    {
        // Writes to the table directly, because the repository calls used here take no time of
        // creation. The value is stored as whole seconds since the epoch; times from at() have no
        // smaller part and survive the round trip. The lambda captures copies, so it does not
        // depend on the arguments staying alive.
        await(database().write([checkpointId, time](SqlContext& ctx) {
            Statement st = ctx.prepare("UPDATE checkpoints SET created_at = ?1 WHERE id = ?2");
            st.bind(1, std::int64_t(time.toSecsSinceEpoch()));
            st.bind(2, checkpointId);
            st.run();
        }));
    }
    QList<CheckpointInfo> checkpointsOf(std::int64_t classId)
    {
        // Reads from the database and not from the screen, which lets a test tell what is stored
        // from what is shown. It also works for a class that has been deleted, since it needs
        // nothing but the id.
        return await(
            database().run([classId](SqlContext& ctx) { return CheckpointService::readForClass(ctx, classId); }));
    }

    // Goes to `location` and waits until its list has loaded.
    template <typename Screen> Screen* open(const QString& location)
    {
        // The page is asked for again in each round, because the router may still show another
        // one; the cast gives null until the page has the wanted type. Only a view in the data
        // state counts, so a list that is loading or has failed keeps the wait going.
        router().go(location);
        Screen* screen = nullptr;
        const bool loaded = waitUntil([&] {
            screen = qobject_cast<Screen*>(page());
            return screen && screen->template findChild<AsyncView*>()->state() == AsyncView::State::data;
        });
        // After a timeout the pointer may already be set although the list has not loaded. Null
        // covers both cases, so callers need one ASSERT_NE before they use the screen.
        return loaded ? screen : nullptr;
    }

    // The tiles shown, top to bottom (not those on their way out).
    static QList<CheckpointTile*> tiles(QWidget* screen) { return testkit::shownTopToBottom<CheckpointTile>(screen); }
    static QStringList kindLines(QWidget* screen)
    {
        // The second lines of the tiles in the order shown, so one comparison checks number,
        // order, kinds and labels. It does not wait; callers make sure beforehand that the tiles
        // have arrived.
        QStringList lines;
        for (CheckpointTile* tile : tiles(screen))
            lines << kindOf(tile);
        return lines;
    }
    bool showsTiles(QWidget* screen, qsizetype count) const
    {
        // The tiles are collected anew in each round, since the list may add or drop some
        // meanwhile. A count of 0 is allowed and means that the list is empty.
        return waitUntil([&] { return tiles(screen).size() == count; });
    }

    // The dialog that is open over the window, once it is there.
    template <typename Dialog> Dialog* openDialog(const char* name) const
    {
        return testkit::shownDialog<Dialog>(app(), name);
    }
    ConfirmDialog* confirmDialog() const { return openDialog<ConfirmDialog>("confirmDialog"); }
    static QString dialogText(QWidget* dialog, const char* name)
    {
        return testkit::child<QLabel>(dialog, name)->text();
    }

    bool showsToast(const QString& text) const
    {
        // Looks for the text among the notices on display, so an earlier or later notice does not
        // disturb the answer. It relies on the long lifetime set in start(): a notice that
        // vanished early could be missed.
        return waitUntil([&] { return testkit::toastTexts(app()).contains(text); });
    }

    // Optional, so that a test decides when the program starts. It ends with the fixture, after
    // the test body.
    std::optional<testkit::RunningApp> running;
};

// Follows one open screen from the empty list to two checkpoints without opening it again, so the
// tiles, the subtitle and the class button all have to follow the data by themselves.
TEST_F(CheckpointScreensTest, ListsTheClassNewestFirstUnderTheNote)
{
    std::int64_t id = 0;
    // The class is created in the fill, before this run begins. That makes the update further down
    // the first change of an existing class, which stores the session-start checkpoint; classes
    // created after start() in the tests below get none from their manual checkpoints.
    start([&](Services& s) { id = await(s.classRepository->create(QStringLiteral("7b"), 2024)); });
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), QStringLiteral("Sicherungspunkte"));
    // open() waits for the list alone, and the class name may come later, so the subtitle gets a
    // wait of its own.
    EXPECT_TRUE(waitUntil([&] { return screen->subtitle() == QStringLiteral("7b"); }));
    EXPECT_EQ(testkit::child<QPushButton>(screen, "classButton")->text(), QStringLiteral("7b"));
    EXPECT_EQ(testkit::child<QPushButton>(screen, "createCheckpointButton")->text(),
        QStringLiteral("Sicherungspunkt erstellen"));
    EXPECT_EQ(testkit::child<QLabel>(screen, "automaticNote")->text(),
        QStringLiteral("Vor der ersten Änderung pro Sitzung wird automatisch ein Sicherungspunkt angelegt."));
    EXPECT_TRUE(testkit::child<QLabel>(screen, "emptyText")->isVisibleTo(screen));
    EXPECT_EQ(testkit::child<QLabel>(screen, "emptyText")->text(), QStringLiteral("Noch keine Sicherungspunkte."));

    // The first change of the class in this run stores a session-start
    // checkpoint; a manual one follows.
    await(services().classRepository->update(id, {QStringLiteral("7c"), 2024, at(2025, 2, 1, 0, 0)}));
    // Created second, so it is the newer of the two.
    createManual(id, QStringLiteral("Vor den Zeugnissen"));
    ASSERT_TRUE(showsTiles(screen, 2));
    // Newest first, so stored[0] is the manual checkpoint and stored[1] the session start.
    const QList<CheckpointInfo> stored = checkpointsOf(id);
    // The two were created moments apart and need fixed times. After this call the manual one is
    // dated 2025 and falls behind the session start, which still has the present time; the next
    // call dates that one a day earlier and brings the manual one back to the top.
    setCreatedAt(stored[0].id, at(2025, 2, 4, 9, 30));
    setCreatedAt(stored[1].id, at(2025, 2, 3, 14, 5));
    // The tiles change places; their order shows once the layout has placed them.
    EXPECT_TRUE(waitUntil([&] {
        return titleOf(tiles(screen)[0]) == QStringLiteral("04.02.2025, 09:30")
            && titleOf(tiles(screen)[1]) == QStringLiteral("03.02.2025, 14:05");
    }));
    EXPECT_EQ(kindLines(screen),
        (QStringList {QStringLiteral("Manuell · Vor den Zeugnissen"), QStringLiteral("Sitzungsbeginn")}));
    EXPECT_FALSE(testkit::child<QLabel>(screen, "emptyText")->isVisibleTo(screen));
    // The update above renamed the class from "7b" to "7c", and the open screen shows the new name
    // in both places.
    EXPECT_EQ(screen->subtitle(), QStringLiteral("7c"));
    EXPECT_EQ(testkit::child<QPushButton>(screen, "classButton")->text(), QStringLiteral("7c"));
    for (CheckpointTile* tile : tiles(screen))
        EXPECT_NE(tile->findChild<QPushButton*>(QStringLiteral("deleteButton")), nullptr);

    // The class button goes to the class.
    testkit::child<QPushButton>(screen, "classButton")->click();
    EXPECT_EQ(router().location(), Routes::schoolClass(id));
}

// The label is trimmed and may be left out: an empty text and three blanks both give a plain
// "Manuell", while "  Halbjahr " loses its outer blanks.
TEST_F(CheckpointScreensTest, CreateDialogTakesAnyTextWithEnter)
{
    start();
    const auto id = createClass(QStringLiteral("7b"), 2024);
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);

    const struct {
        QString typed;
        QString shown;
    } cases[] = {
        {QString(), QStringLiteral("Manuell")},
        {QStringLiteral("   "), QStringLiteral("Manuell")},
        {QStringLiteral("  Halbjahr "), QStringLiteral("Manuell · Halbjahr")},
    };
    // Runs across the rows, because the checkpoints of earlier rows stay: the list must show 1, 2
    // and then 3 tiles. The cancelled dialogs at the end are measured against the same number.
    qsizetype count = 0;
    for (const auto& c : cases) {
        testkit::child<QPushButton>(screen, "createCheckpointButton")->click();
        auto* dialog = openDialog<CreateCheckpointDialog>("createCheckpointDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Sicherungspunkt erstellen"));
        EXPECT_LE(dialog->width(), 420);
        auto* input = testkit::child<QLineEdit>(dialog, "checkpointLabel");
        EXPECT_EQ(input->placeholderText(), QStringLiteral("Bezeichnung (optional)"));
        // Asks the dialog for its focus widget and not the application, which has one only while a
        // window is active. Focus in the field is what allows typing a label and pressing Enter
        // straight away.
        EXPECT_EQ(dialog->focusWidget(), input);
        EXPECT_EQ(testkit::child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Anlegen"));
        QTest::keyClicks(input, c.typed);
        QTest::keyClick(input, Qt::Key_Return);
        // The dialog closes within the key press, without waiting for the checkpoint to be stored.
        // The tile is therefore waited for separately.
        EXPECT_FALSE(dialog->isVisible()) << qPrintable(c.typed);

        // Has to stop the test on failure, because the next step takes the front of the list and
        // needs at least one tile.
        ASSERT_TRUE(showsTiles(screen, ++count)) << qPrintable(c.typed);
        // The new tile is on top once the layout has placed it.
        EXPECT_TRUE(waitUntil([&] { return kindOf(tiles(screen).front()) == c.shown; })) << qPrintable(c.typed);
    }
    // Asked once after the loop: it proves that the notice appears, not that each row brought one.
    EXPECT_TRUE(showsToast(QStringLiteral("Sicherungspunkt erstellt")));

    // Cancelled in either way: nothing is stored.
    for (const auto cancel :
        {+[](CreateCheckpointDialog* d) { testkit::child<QPushButton>(d, "cancelButton")->click(); },
            +[](CreateCheckpointDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }}) {
        // The plus before each lambda turns it into a plain function pointer. Two lambdas have
        // different types and could not share one list otherwise.
        testkit::child<QPushButton>(screen, "createCheckpointButton")->click();
        auto* dialog = openDialog<CreateCheckpointDialog>("createCheckpointDialog");
        ASSERT_NE(dialog, nullptr);
        // A label is typed first, so that cancelling has something to throw away.
        QTest::keyClicks(testkit::child<QLineEdit>(dialog, "checkpointLabel"), QStringLiteral("nicht"));
        cancel(dialog);
        EXPECT_FALSE(dialog->isVisible());
    }
    // Lets queued work run before counting; otherwise a write started by a cancelled dialog might
    // not have shown yet. The count must still be 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(checkpointsOf(id).size(), count);
    EXPECT_EQ(router().location(), Routes::checkpoints(id));
}

// Restores a class over itself: the id stays, the old name returns, and the state that was
// replaced can be found as a checkpoint of its own.
TEST_F(CheckpointScreensTest, RestoringOverTheClassKeepsItsStateAsCheckpointAndOpensIt)
{
    std::int64_t id = 0;
    std::int64_t manual = 0;
    // Class and manual checkpoint both belong to an earlier run, so the checkpoint holds the name
    // "7b" and the rename below is the first change of this run.
    start([&](Services& s) {
        id = await(s.classRepository->create(QStringLiteral("7b"), 2024));
        manual = await(s.checkpointRepository->createManual(id, QStringLiteral("Anfang")));
    });
    // Puts the manual checkpoint in the past, which places it below the session start. This direct
    // write adds no checkpoint, so two tiles are expected after the update.
    setCreatedAt(manual, at(2025, 2, 3, 14, 5));
    // This run's first change: the state before it is kept as well.
    await(services().classRepository->update(id, {QStringLiteral("7c"), 2025, at(2026, 2, 1, 0, 0)}));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showsTiles(screen, 2));
    // The second tile is the older one, with the state called "7b"; the assertion after it makes
    // sure that the right one is restored.
    CheckpointTile* tile = tiles(screen)[1];
    ASSERT_EQ(kindOf(tile), QStringLiteral("Manuell · Anfang"));

    // Declined: nothing happens.
    testkit::child<QPushButton>(tile, "restoreButton")->click();
    ConfirmDialog* question = confirmDialog();
    ASSERT_NE(question, nullptr);
    testkit::child<QPushButton>(question, "cancelButton")->click();
    // Gives a restore that had been started by mistake the chance to run; it would store a third
    // checkpoint.
    QCoreApplication::processEvents();
    EXPECT_EQ(checkpointsOf(id).size(), 2);

    // Confirmed with Enter (the question is not destructive).
    testkit::child<QPushButton>(tile, "restoreButton")->click();
    // A new question is open now, so the pointer has to be fetched again and the one from the
    // declined round is not used.
    question = confirmDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Sicherungspunkt wiederherstellen?"));
    EXPECT_EQ(dialogText(question, "confirmDescription"),
        QStringLiteral("Die Klasse wird auf den Stand vom 03.02.2025, 14:05 zurückgesetzt. Der aktuelle Stand wird "
                       "vorher als Sicherungspunkt gespeichert."));
    EXPECT_EQ(testkit::child<QPushButton>(question, "confirmButton")->text(), QStringLiteral("Wiederherstellen"));
    // Being the default button is what lets Enter confirm. Deleting has it the other way round,
    // with the cancel button as default.
    EXPECT_TRUE(testkit::child<QPushButton>(question, "confirmButton")->isDefault());
    QTest::keyClick(question, Qt::Key_Return);

    // The move to the class page is the sign that the restore is through, so the database is read
    // after it and not before.
    ASSERT_TRUE(waitUntil([&] { return router().location() == Routes::schoolClass(id); }));
    EXPECT_TRUE(showsToast(QStringLiteral("Sicherungspunkt wiederhergestellt")));
    const auto restored = await(database().run([id](SqlContext& ctx) { return ClassRepository::readAll(ctx); }));
    // One class, not two: restoring replaces the class and does not add a copy beside it. Its name
    // is "7b" again although the update had made it "7c".
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored[0].id, id);
    EXPECT_EQ(restored[0].name, QStringLiteral("7b"));

    // The state before the restore is the newest checkpoint now.
    screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    // Two checkpoints from before, plus the one that the restore stored first.
    ASSERT_TRUE(showsTiles(screen, 3));
    EXPECT_EQ(kindLines(screen),
        (QStringList {QStringLiteral("Vor Wiederherstellung"), QStringLiteral("Sitzungsbeginn"),
            QStringLiteral("Manuell · Anfang")}));
}

// Deletes the older of two checkpoints, once declined and once confirmed, and checks that the
// other tile is left alone.
TEST_F(CheckpointScreensTest, DeletingAsksDestructivelyAndTheListFollows)
{
    start();
    const auto id = createClass(QStringLiteral("7b"), 2024);
    const auto first = createManual(id, QStringLiteral("eins"));
    createManual(id, QStringLiteral("zwei"));
    // Only "eins" gets an old date; "zwei" keeps the present time and stands on top. So tile 0 is
    // the one to keep and tile 1 the one to delete.
    setCreatedAt(first, at(2025, 2, 3, 14, 5));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showsTiles(screen, 2));
    // A QPointer becomes null when its tile is destroyed. If the list were rebuilt, the comparison
    // at the end would fail, even if a new tile happened to get the same address.
    QPointer<CheckpointTile> kept = tiles(screen)[0];
    CheckpointTile* doomed = tiles(screen)[1];
    ASSERT_EQ(kindOf(doomed), QStringLiteral("Manuell · eins"));

    // Enter out of habit cancels a destructive question.
    testkit::child<QPushButton>(doomed, "deleteButton")->click();
    ConfirmDialog* question = confirmDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Sicherungspunkt löschen?"));
    EXPECT_EQ(dialogText(question, "confirmDescription"),
        QStringLiteral("Der Sicherungspunkt vom 03.02.2025, 14:05 wird endgültig gelöscht."));
    EXPECT_EQ(testkit::child<QPushButton>(question, "confirmButton")->text(), QStringLiteral("Löschen"));
    EXPECT_TRUE(testkit::child<QPushButton>(question, "cancelButton")->isDefault());
    // The cancel button is the default here, so Return must close the question and leave both
    // checkpoints stored.
    QTest::keyClick(question, Qt::Key_Return);
    EXPECT_FALSE(question->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(checkpointsOf(id).size(), 2);

    testkit::child<QPushButton>(doomed, "deleteButton")->click();
    question = confirmDialog();
    ASSERT_NE(question, nullptr);
    // Confirming takes a click on the button itself, as Enter would cancel.
    testkit::child<QPushButton>(question, "confirmButton")->click();
    // Waits for the deleted tile to go; `doomed` must not be used after this point.
    ASSERT_TRUE(showsTiles(screen, 1));
    EXPECT_EQ(kindLines(screen), QStringList {QStringLiteral("Manuell · zwei")});
    // The other tile stayed as it was; no notice for a delete.
    EXPECT_EQ(tiles(screen)[0], kept.data());
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
    EXPECT_EQ(checkpointsOf(id).size(), 1);
}

// A list that changes while somebody works in it must not take away the place: tiles are reused,
// the focus stays on its button and the scroll bar keeps its value.
TEST_F(CheckpointScreensTest, NewCheckpointsKeepTilesFocusAndScrollPosition)
{
    start();
    const auto id = createClass(QStringLiteral("7b"), 2024);
    // Enough tiles to make the list scroll.
    for (int i = 0; i < 14; ++i)
        createManual(id, QString::number(i));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showsTiles(screen, 14));

    // The list is longer than the page, once the layout has placed the tiles.
    QScrollBar* bar = testkit::child<QScrollArea>(screen, "checkpointScroll")->verticalScrollBar();
    // The scroll bar limits a value to its maximum. Setting 100 before the layout has grown the
    // list would leave a smaller value, and the check at the end would fail.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 100; })) << bar->maximum();
    bar->setValue(100);
    // Guarded pointers again: a tile that is destroyed turns into null and no longer matches the
    // tiles on screen.
    QList<QPointer<CheckpointTile>> before;
    for (CheckpointTile* tile : tiles(screen))
        before.append(tile);
    // A button in the middle of the list, so that the tile holding the focus is moved down by the
    // one inserted above it.
    QPushButton* focused = testkit::child<QPushButton>(before[5].data(), "restoreButton");
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(app()->focusWidget(), focused);

    createManual(id, QStringLiteral("neu"));
    ASSERT_TRUE(showsTiles(screen, 15));
    // The same tiles below the new one, once the layout has placed it.
    QList<CheckpointTile*> kept;
    for (const QPointer<CheckpointTile>& tile : before)
        kept.append(tile.data());
    // Leaves out the new first tile and compares the other 14 by address, so both their identity
    // and their order must be unchanged.
    EXPECT_TRUE(waitUntil([&] { return tiles(screen).mid(1) == kept; }));
    EXPECT_EQ(kindOf(tiles(screen).front()), QStringLiteral("Manuell · neu"));
    EXPECT_EQ(app()->focusWidget(), focused);
    EXPECT_EQ(bar->value(), 100);

    // Tab goes from top to bottom, the new tile first.
    QList<QWidget*> buttons;
    // Collects the buttons in the order in which Tab should reach them: restore, then delete, tile
    // by tile from the top.
    for (CheckpointTile* tile : tiles(screen)) {
        buttons << testkit::child<QPushButton>(tile, "restoreButton");
        buttons << testkit::child<QPushButton>(tile, "deleteButton");
    }
    const auto nextTabStop = [](QWidget* from) {
        // Follows Qt's focus chain, which also holds labels and containers; those without the tab
        // focus flag are passed over. The chain is a ring, so the walk ends at the latest where it
        // began.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    // 15 tiles have 30 buttons, which makes 29 neighbouring pairs. The order needs care because Qt
    // puts a newly created widget at the end of the chain, whereas the newest tile belongs at the
    // top.
    for (qsizetype i = 0; i + 1 < buttons.size(); ++i)
        EXPECT_EQ(nextTabStop(buttons[i]), buttons[i + 1]) << i;
}

// Going from one class to another keeps the same screen object, so what depends on the class has
// to change inside it.
TEST_F(CheckpointScreensTest, FollowsTheRouteToAnotherClass)
{
    start();
    const auto a = createClass(QStringLiteral("7b"), 2024);
    const auto b = createClass(QStringLiteral("8a"), 2024);
    // Just the second class gets a checkpoint. The lists differ in length, 0 against 1, so a
    // screen still showing the first class would be noticed.
    createManual(b, QStringLiteral("von 8a"));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(a));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return screen->subtitle() == QStringLiteral("7b"); }));
    ASSERT_TRUE(showsTiles(screen, 0));

    // The same object is expected back. open() asks for a loaded list, which a reused screen may
    // have from the class before, so subtitle and tiles are waited for again below.
    EXPECT_EQ(open<CheckpointScreen>(Routes::checkpoints(b)), screen);
    EXPECT_EQ(screen->classId(), b);
    EXPECT_TRUE(waitUntil([&] { return screen->subtitle() == QStringLiteral("8a"); }));
    ASSERT_TRUE(showsTiles(screen, 1));
    EXPECT_EQ(kindLines(screen), QStringList {QStringLiteral("Manuell · von 8a")});
    // The button must lead to the class shown now, not to the one the screen was first opened
    // with.
    testkit::child<QPushButton>(screen, "classButton")->click();
    EXPECT_EQ(router().location(), Routes::schoolClass(b));
}

// Follows a class through deletion and back: deleting leaves a checkpoint, the screen lists it,
// and restoring brings the class back under its old id.
TEST_F(CheckpointScreensTest, DeletedClassIsListedByItsDeletionAndComesBack)
{
    start();
    const auto gone = createClass(QStringLiteral("7b"), 2024);
    // A second class that stays. It must not appear in the list, and it is still there when the
    // classes are counted at the end.
    createClass(QStringLiteral("8a"), 2024);
    auto* screen = open<DeletedClassesScreen>(Routes::deletedClasses());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), QStringLiteral("Gelöschte Klassen"));
    EXPECT_TRUE(screen->subtitle().isEmpty());
    EXPECT_TRUE(screen->actions().isEmpty());
    EXPECT_TRUE(testkit::child<QLabel>(screen, "emptyText")->isVisibleTo(screen));
    EXPECT_EQ(testkit::child<QLabel>(screen, "emptyText")->text(), QStringLiteral("Keine gelöschten Klassen."));

    // Deleted while the screen is open, so the tile has to appear without going there again.
    await(services().classRepository->remove(gone));
    ASSERT_TRUE(showsTiles(screen, 1));
    // The checkpoint outlives its class and is still found under the old id. There is exactly one,
    // taken before the deletion, and its time serves as the time of deletion in the title.
    const QList<CheckpointInfo> left = checkpointsOf(gone);
    ASSERT_EQ(left.size(), 1);
    setCreatedAt(left[0].id, at(2025, 2, 3, 14, 5));
    CheckpointTile* tile = tiles(screen)[0];
    // The title is put together from the checkpoint: class name, start year 2024 as "24/25", and
    // the time set just before. It is waited for because the open list follows that change later.
    EXPECT_TRUE(
        waitUntil([&] { return titleOf(tile) == QStringLiteral("7b (24/25) – Gelöscht am 03.02.2025, 14:05"); }));
    EXPECT_EQ(kindOf(tile), QStringLiteral("Vor Löschen"));
    // This list offers restoring but no deleting.
    EXPECT_EQ(tile->findChild<QPushButton*>(QStringLiteral("deleteButton")), nullptr);

    testkit::child<QPushButton>(tile, "restoreButton")->click();
    ConfirmDialog* question = confirmDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Sicherungspunkt wiederherstellen?"));
    testkit::child<QPushButton>(question, "confirmButton")->click();

    // The route uses the id from before the deletion, so links to the class work again.
    ASSERT_TRUE(waitUntil([&] { return router().location() == Routes::schoolClass(gone); }));
    EXPECT_TRUE(showsToast(QStringLiteral("Sicherungspunkt wiederhergestellt")));
    const auto classes = await(database().run([](SqlContext& ctx) { return ClassRepository::readAll(ctx); }));
    EXPECT_EQ(classes.size(), 2);
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [&](const SchoolClass& c) { return c.id == gone; }));

    // Restoring went to the class page, so the list is opened once more. The class exists again,
    // which must leave the list empty and bring back its text.
    screen = open<DeletedClassesScreen>(Routes::deletedClasses());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(showsTiles(screen, 0));
    EXPECT_TRUE(testkit::child<QLabel>(screen, "emptyText")->isVisibleTo(screen));
}

// An error takes the place of the list without leaving the page, and goes away by itself once the
// query works again.
TEST_F(CheckpointScreensTest, ListThatFailsToLoadShowsTheErrorInItsPlace)
{
    start();
    const auto id = createClass(QStringLiteral("7b"), 2024);
    createManual(id, QStringLiteral("Anfang"));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showsTiles(screen, 1));
    auto* view = testkit::child<AsyncView>(screen, "checkpointView");

    // The table goes missing: the list's query fails, and recovers when it
    // is back.
    const auto moveTable = [&](const char* sql) {
        // Renaming a table changes no rows, so the change is announced by hand to make the list
        // query again. The name given is the one the list reads from, in both directions, whatever
        // the table is called at that moment.
        await(database().write([sql](SqlContext& ctx) {
            ctx.exec(sql);
            ctx.markChanged(QStringLiteral("checkpoints"));
        }));
    };
    // Has to exist before the table is renamed, so that the message of the failing query falls
    // into its lifetime.
    testkit::LogCapture log;
    moveTable("ALTER TABLE checkpoints RENAME TO parked");
    ASSERT_TRUE(waitUntil([&] { return view->state() == AsyncView::State::error; }));
    // The page shows a general sentence, while the details are looked for in the log below.
    EXPECT_EQ(
        view->errorText(), QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen."));
    // The engine's words are in the log.
    EXPECT_TRUE(log.text().contains(QStringLiteral("checkpoints"))) << qPrintable(log.text());
    EXPECT_EQ(router().location(), Routes::checkpoints(id));

    // The screen is neither reopened nor touched: the announced change alone must lead it from the
    // error back to the data.
    moveTable("ALTER TABLE parked RENAME TO checkpoints");
    ASSERT_TRUE(waitUntil([&] { return view->state() == AsyncView::State::data; }));
    EXPECT_TRUE(showsTiles(screen, 1));
    EXPECT_EQ(kindLines(screen), QStringList {QStringLiteral("Manuell · Anfang")});
}

// Lets each of the three writes of this screen fail in the database, and expects the same notice,
// the same page and unchanged data each time.
TEST_F(CheckpointScreensTest, FailedWritesShowTheErrorAndGoNowhere)
{
    start();
    const auto id = createClass(QStringLiteral("7b"), 2024);
    createManual(id, QStringLiteral("Anfang"));
    auto* screen = open<CheckpointScreen>(Routes::checkpoints(id));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showsTiles(screen, 1));

    // Each row names the statement that is to fail and the clicks that lead to it. The rows share
    // one class and one checkpoint, so a row that left something behind would disturb the next.
    const struct {
        const char* name;
        std::string fault;
        std::function<void()> act;
    } cases[] = {
        {"create", "BEFORE INSERT ON checkpoints",
            [&] {
                testkit::child<QPushButton>(screen, "createCheckpointButton")->click();
                auto* dialog = openDialog<CreateCheckpointDialog>("createCheckpointDialog");
                // An ASSERT inside a lambda leaves just the lambda. The test itself goes on and
                // then stops at the wait for the notice.
                ASSERT_NE(dialog, nullptr);
                testkit::child<QPushButton>(dialog, "confirmButton")->click();
            }},
        {"restore", "BEFORE DELETE ON school_classes",
            [&] {
                // The tile is looked up when the row runs, not when the table is built. The fault
                // sits on the deletion of the class, which the restore performs on its way.
                testkit::child<QPushButton>(tiles(screen)[0], "restoreButton")->click();
                ConfirmDialog* question = confirmDialog();
                ASSERT_NE(question, nullptr);
                testkit::child<QPushButton>(question, "confirmButton")->click();
            }},
        {"delete", "BEFORE DELETE ON checkpoints",
            [&] {
                testkit::child<QPushButton>(tiles(screen)[0], "deleteButton")->click();
                ConfirmDialog* question = confirmDialog();
                ASSERT_NE(question, nullptr);
                testkit::child<QPushButton>(question, "confirmButton")->click();
            }},
    };
    for (const auto& c : cases) {
        // Earlier notices stay on display, so a new one is recognised by the growing number and
        // not by its text, which is the same in each row.
        const qsizetype shown = testkit::toasts(app()).size();
        // Has to be in place before the clicks, as they start the write.
        testkit::injectFault(database(), c.fault);
        c.act();
        ASSERT_TRUE(waitUntil([&] { return testkit::toasts(app()).size() > shown; })) << c.name;
        Toast* notice = testkit::toasts(app()).last();
        EXPECT_TRUE(notice->isError()) << c.name;
        EXPECT_EQ(
            notice->text(), QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen."));
        // Taken away before the next row sets its own, so that one fault at a time is active.
        testkit::clearFault(database());
        // Whatever the failed write would have done next has had its turn.
        QCoreApplication::processEvents();
        EXPECT_EQ(router().location(), Routes::checkpoints(id)) << c.name;
        EXPECT_EQ(page(), screen) << c.name;
        // One checkpoint after each row: nothing was added by the failed create, nothing was lost
        // by the failed delete, and the restore left no "before restore" checkpoint behind.
        EXPECT_EQ(checkpointsOf(id).size(), 1) << c.name;
    }
    EXPECT_EQ(kindLines(screen), QStringList {QStringLiteral("Manuell · Anfang")});
}

} // namespace
} // namespace kladdora
