// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/unlock_screen.h"
#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "app/shell/nav_item.h"
#include "app/shell/sidebar.h"
#include "app/shell/sidebar_layout.h"
#include "app/shell/sidebar_resize_handle.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "data/session/database_file.h"
#include "data/storage/preferences.h"
#include "features/classes/class_dialog.h"
#include "features/classes/class_screen.h"
#include "features/classes/start_screen.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/find_child.h"
#include "testkit/temp_dir.h"
#include "ui/framework/router.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/screen_scaffold.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The real root with the shell installed, over a temporary data directory
// and preferences file.
class ShellTest : public testing::Test {
protected:
    // One path for storePreference(), launch() and the reload at the end of the drag test, so they
    // all work on the same store.
    QString prefsFile() const { return dir.file(QStringLiteral("prefs.ini")); }

    // Writes through QSettings directly, so it must run before launch(), which is where the file
    // is loaded. The local QSettings object flushes to disk when it is destroyed on return.
    void storePreference(const QString& key, const QVariant& value)
    {
        QSettings settings(prefsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // Starts the program and waits for the shell.
    void start()
    {
        launch();
        // The shell replaces the gate's page only once the database is open, so it has to be
        // polled for. The assertions return from their function on failure, which is why start()
        // is void.
        ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
        // The shell can be there before its class list has loaded. Waiting for the data state lets
        // tests rely on the sidebar's content right after start().
        ASSERT_TRUE(waitUntil([&] {
            return testkit::child<AsyncView>(sidebar(), "sidebarClassView")->state() == AsyncView::State::data;
        }));
    }

    // Builds and shows the program without waiting for anything, so a test can also meet the
    // locked gate, where no shell exists yet.
    void launch()
    {
        // The root takes ownership of the state here; afterwards the fixture reaches it through
        // app->state().
        auto state = std::make_unique<AppState>(
            Preferences::loadFile(prefsFile()), AppPaths {dir.file(QStringLiteral("data"))});
        app = std::make_unique<RootWidget>(std::move(state));
        installAppShell(*app);
        // Connected before the window is shown, so savedKeys also catches preference changes made
        // while the shell is being built. Values written earlier by storePreference() are not
        // counted.
        QObject::connect(app->state().preferences().get(), &Preferences::changed,
            [this](const QString& key) { savedKeys.append(key); });
        // A fixed size leaves room for the widest panel of 420 pixels and for the point 100 pixels
        // down the strip that mouse() uses.
        app->resize(1280, 720);
        app->show();
    }

    // Null before launch() and as long as the gate shows a page of another type, because the cast
    // fails then. start() polls for this to change.
    AppShell* shell() const { return app ? qobject_cast<AppShell*>(testkit::gatePage(app.get())) : nullptr; }
    Sidebar* sidebar() const { return testkit::child<Sidebar>(shell(), "sidebar"); }
    // The entries of the classes, top to bottom.
    QList<NavItem*> classItems() const
    {
        return testkit::shownTopToBottom<NavItem>(sidebar(), QStringLiteral("classItem"));
    }
    // Dereferences shell() unchecked, as layout() does below, so both may be used only once the
    // shell is up.
    Router& router() const { return shell()->router(); }
    SidebarLayoutNotifier& layout() const { return shell()->sidebarLayout(); }
    // The width the widget really has, which can lag behind layout().layout().width until Qt has
    // run the layout. Use showsPanelWidth() after a change.
    int panelWidth() const { return testkit::child<QWidget>(shell(), "sidebarPanel")->width(); }
    // Waits until the layout has given the sidebar panel `width`.
    bool showsPanelWidth(int width) const
    {
        // The result is returned instead of asserted, so callers can add panelWidth() to the
        // failure message.
        return waitUntil([&] { return panelWidth() == width; });
    }

    // Goes straight to the repository, past the dialog, and blocks until the new id is there. The
    // sidebar may not list the class yet at that moment, so callers follow up with showsClasses().
    std::int64_t createClass(const QString& name, int startYear)
    {
        return await(app->state().data().services().classRepository->create(name, startYear));
    }

    // Waits until the sidebar lists `count` classes.
    bool showsClasses(qsizetype count) const
    {
        return waitUntil([&] { return classItems().size() == count; });
    }

    // Compares the full label, which a collapsed entry keeps as well, so lookups work in both
    // forms of the sidebar. With two equal names the upper entry wins; with no match the result is
    // null.
    NavItem* classItem(const QString& name) const
    {
        for (NavItem* item : classItems()) {
            if (item->label() == name)
                return item;
        }
        return nullptr;
    }

    // What the class screen shows as its heading: the class name, or the
    // line that says the class is gone.
    static QString classTitle(const ClassScreen* screen)
    {
        // Visibility decides, not existence, because a hidden part must not count as the heading.
        // If neither part is visible the result is empty, so a caller waiting for a title simply
        // keeps polling.
        if (auto* missing = screen->findChild<QLabel*>(QStringLiteral("classMissingText"));
            missing && missing->isVisible())
            return missing->text();
        auto* page = screen->findChild<ScreenScaffold*>(QStringLiteral("classPage"));
        return page && page->isVisible() ? page->title() : QString();
    }

    // Counts change signals since launch(), which tells one save at the end of a drag from one
    // save per movement.
    qsizetype widthSaves() const { return savedKeys.count(QStringLiteral("sidebar.width")); }
    // The fallback of -1 lies outside the range of widths, so a missing entry cannot pass for a
    // stored one.
    double storedWidth() const { return app->state().preferences()->getDouble(QStringLiteral("sidebar.width"), -1); }

    // Mouse events on the resize strip in global coordinates, with the left
    // button held during moves, as a real drag delivers them.
    void mouse(QEvent::Type type, int globalX, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        SidebarResizeHandle* handle = testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle");
        // The local point stays in the middle of the strip for every event and only the global x
        // changes, so the handle has to measure a drag in global coordinates.
        const QPoint local(handle->width() / 2, 100);
        const QPoint global(globalX, handle->mapToGlobal(local).y());
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        // Delivered synchronously: when mouse() returns, the handle has dealt with the event, and
        // the event object on the stack is no longer needed.
        QApplication::sendEvent(handle, &event);
    }
    // Presses, moves in four equal parts and releases at the full distance. Multiplying before
    // dividing makes the last move exactly dx: -95 gives -23, -47, -71 and -95.
    void drag(int dx)
    {
        // Taken once, before the press. The strip travels with the panel edge, so asking again
        // during the drag would add its own movement to the distance.
        const int x
            = testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->mapToGlobal(QPoint(3, 0)).x();
        mouse(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
        // Several steps: the width follows every movement.
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, x + dx * step / 4, Qt::NoButton, Qt::LeftButton);
        // Qt reports the buttons still held after the event, so a release names the left button as
        // its cause and none as held.
        mouse(QEvent::MouseButtonRelease, x + dx, Qt::LeftButton, Qt::NoButton);
    }

    // Declared before app and so destroyed after it: the directory outlives the program that keeps
    // its files there.
    TempDir dir;
    std::unique_ptr<RootWidget> app;
    QStringList savedKeys;
};

TEST_F(ShellTest, FirstStartShowsTheExpandedSidebarAndTheStartScreen)
{
    start();
    EXPECT_EQ(router().location(), QStringLiteral("/"));
    EXPECT_FALSE(layout().layout().collapsed);
    // Nothing is stored yet, so 260 is the default width.
    EXPECT_TRUE(showsPanelWidth(260)) << panelWidth();
    EXPECT_TRUE(testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->isVisible());
    EXPECT_TRUE(testkit::child<QLabel>(sidebar(), "productName")->isVisible());
    EXPECT_TRUE(testkit::child<QLabel>(sidebar(), "classesHeading")->isVisible());
    EXPECT_TRUE(testkit::child<QPushButton>(sidebar(), "newClassButton")->isVisible());
    // Both controls for a new class exist all the time and only their visibility changes with the
    // form of the sidebar, so the tests check isVisible() and not whether the child is found.
    EXPECT_FALSE(testkit::child<IconAction>(sidebar(), "newClassIconButton")->isVisible());

    auto* startScreen = qobject_cast<StartScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen());
    ASSERT_NE(startScreen, nullptr);
    // The list has loaded and is empty.
    EXPECT_TRUE(waitUntil([&] { return testkit::child<QLabel>(startScreen, "noClassesLine")->isVisible(); }));
    EXPECT_EQ(
        testkit::child<QLabel>(startScreen, "noClassesLine")->text(), QStringLiteral("Noch keine Klassen vorhanden."));
    EXPECT_TRUE(testkit::child<QLabel>(startScreen, "startHint")->isVisible());

    // The class is created behind the start screen's back, so the line can vanish only if the
    // screen follows the data.
    createClass(QStringLiteral("7b"), 2024);
    EXPECT_TRUE(waitUntil([&] { return !testkit::child<QLabel>(startScreen, "noClassesLine")->isVisible(); }));
    EXPECT_TRUE(savedKeys.isEmpty()); // reading the layout writes nothing
}

TEST_F(ShellTest, UnlockingShowsTheShellAtTheStartLocation)
{
    // Encrypted data with one class in it.
    const QString data = dir.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    // The database must exist before launch(), and its password is the one typed into the unlock
    // field below.
    makeEncryptedDatabase(AppPaths {data}.databaseFile(), QStringLiteral("geheim"),
        [](Services& services) { await(services.classRepository->create(QStringLiteral("7b"), 2024)); });
    // Not start(): that waits for the shell, which does not appear while the database is locked.
    launch();
    ASSERT_TRUE(waitUntil([&] { return testkit::gateView(app.get()) == DatabaseGate::View::locked; }));
    UnlockScreen* screen = testkit::gateUnlockScreen(app.get());
    QTest::keyClicks(testkit::child<QLineEdit>(screen, "passwordField"), QStringLiteral("geheim"));
    QTest::keyClick(testkit::child<QLineEdit>(screen, "passwordField"), Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
    // Unlocking leads to the same place as an unencrypted start, and the class stored beforehand
    // shows that the encrypted data was really read.
    EXPECT_EQ(router().location(), QStringLiteral("/"));
    EXPECT_NE(qobject_cast<StartScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen()), nullptr);
    EXPECT_TRUE(showsClasses(1));
    EXPECT_TRUE(showsPanelWidth(260)) << panelWidth();
}

TEST_F(ShellTest, StoredWidthIsShownClampedAndStaysStoredUntilTheNextSave)
{
    // Numbers are held to 200 through 420, so 199.5 becomes 200 and 999 becomes 420. Text that is
    // no number is not clamped but replaced by the default of 260.
    const struct {
        QVariant stored;
        int shown;
    } cases[] = {
        {150.0, 200},
        {199.5, 200},
        {333.0, 333},
        {420.0, 420},
        {999.0, 420},
        {QStringLiteral("breit"), 260},
    };
    for (const auto& c : cases) {
        // A directory for each case keeps the stored value of one from reaching the next. The
        // fixture's own program is never started here.
        TempDir prefs;
        const QString file = prefs.file(QStringLiteral("prefs.ini"));
        {
            // The inner block ends the writer's life before the file is loaded; its destructor
            // writes the pending value out.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("sidebar.width"), c.stored);
        }
        SidebarLayoutNotifier notifier(Preferences::loadFile(file));
        EXPECT_EQ(notifier.layout().width, c.shown) << qPrintable(c.stored.toString());
        EXPECT_FALSE(notifier.layout().collapsed);
        QSettings settings(file, QSettings::IniFormat);
        // Clamping concerns only the width shown. Loading must not write the corrected number
        // back, so 999 is still in the file here.
        EXPECT_EQ(settings.value(QStringLiteral("sidebar.width")), c.stored);
    }
}

TEST_F(ShellTest, DraggingStopsAtTheLimitsAndStoresTheWidthOnceAtTheEnd)
{
    start();
    QList<double> widths;
    // Records the width at each layout change, so the steps of a drag can be checked and not only
    // its end.
    QObject::connect(&layout(), &SidebarLayoutNotifier::layoutChanged, &layout(),
        [&](const SidebarLayout& l) { widths.append(l.width); });

    // The width follows every movement; the store is written once, at the end.
    drag(-40);
    // From 260 the four moves of 10 pixels give these widths. The release adds no fifth entry,
    // because it changes nothing and only triggers the save.
    EXPECT_EQ(widths, (QList<double> {250, 240, 230, 220}));
    EXPECT_TRUE(showsPanelWidth(220)) << panelWidth();
    EXPECT_EQ(widthSaves(), 1);
    EXPECT_EQ(storedWidth(), 220);

    // Far to the left: stops at 200.
    drag(-500);
    // 220 - 500 would be -280, so the lower limit takes hold.
    EXPECT_TRUE(showsPanelWidth(200)) << panelWidth();
    EXPECT_EQ(layout().layout().width, 200);
    EXPECT_EQ(widthSaves(), 2);
    EXPECT_EQ(storedWidth(), 200);

    // Far to the right: stops at 420.
    drag(+900);
    // 200 + 900 would be 1100, so the upper limit takes hold.
    EXPECT_TRUE(showsPanelWidth(420)) << panelWidth();
    EXPECT_EQ(widthSaves(), 3);
    EXPECT_EQ(storedWidth(), 420);

    // In between: the exact distance; the strip moves with the edge.
    drag(-95);
    // 420 - 95 = 325. Starting from the clamped width matters: the distance dragged past the limit
    // before must not be carried over.
    EXPECT_TRUE(showsPanelWidth(325)) << panelWidth();
    EXPECT_EQ(storedWidth(), 325);
    EXPECT_EQ(widthSaves(), 4);
    const auto* handle = testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle");
    // QRect::right() is the last pixel inside, hence the + 1. With a width of 6 the strip covers
    // pixels 319 to 324, flush with the panel's edge at 325.
    EXPECT_TRUE(waitUntil([&] { return handle->geometry().right() + 1 == 325; })) << handle->geometry().right();
    const QRect strip = handle->geometry();
    EXPECT_EQ(strip.width(), 6);
    EXPECT_EQ(strip.height(), shell()->height());

    // A click without movement is no drag and stores nothing.
    const int x = testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->mapToGlobal(QPoint(3, 0)).x();
    mouse(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(widthSaves(), 4);

    // The dragged width is what the next run starts with.
    app.reset();
    // A second notifier over a fresh load of the file plays the next run. The program is gone by
    // now, so the width can come only from what was saved.
    SidebarLayoutNotifier next(Preferences::loadFile(prefsFile()));
    EXPECT_EQ(next.layout().width, 325);
}

TEST_F(ShellTest, DoubleClickResetsTheWidthAndStoresIt)
{
    // A width other than the default, so that the reset to 260 is a visible change.
    storePreference(QStringLiteral("sidebar.width"), 380.0);
    start();
    EXPECT_TRUE(showsPanelWidth(380)) << panelWidth();

    const int x = testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->mapToGlobal(QPoint(3, 0)).x();
    // The order in which Qt delivers a double click: the second press arrives as
    // MouseButtonDblClick, not as another MouseButtonPress.
    mouse(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, x, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);

    EXPECT_TRUE(showsPanelWidth(260)) << panelWidth();
    EXPECT_EQ(storedWidth(), 260);
    // The single click that comes first stores nothing, so the one save belongs to the reset.
    EXPECT_EQ(widthSaves(), 1);
}

TEST_F(ShellTest, CollapsedSidebarShowsShortLabelsWithSchoolYearTooltips)
{
    // 300 differs from the default of 260, so expanding at the end shows whether the old width was
    // kept or merely reset.
    storePreference(QStringLiteral("sidebar.width"), 300.0);
    start();
    createClass(QStringLiteral("7b"), 2024);
    createClass(QStringLiteral("Physik-AG"), 2025);
    // "é" written as e + combining acute accent counts as one character.
    createClass(QStringLiteral("e\u0301tude"), 2025);
    ASSERT_TRUE(showsClasses(3));

    testkit::child<IconAction>(sidebar(), "collapseSidebar")->click();
    EXPECT_TRUE(layout().layout().collapsed);
    // The fallback is the opposite of the expected value, so a missing entry fails the check. The
    // same holds for the fallback of true after expanding.
    EXPECT_EQ(app->state().preferences()->getBool(QStringLiteral("sidebar.collapsed"), false), true);
    // The collapsed width lies below the drag minimum of 200: the limits apply to the expanded
    // form only.
    EXPECT_TRUE(showsPanelWidth(60)) << panelWidth();
    EXPECT_FALSE(testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->isVisible());
    EXPECT_FALSE(testkit::child<QLabel>(sidebar(), "classesHeading")->isVisible());
    EXPECT_FALSE(testkit::child<QLabel>(sidebar(), "productName")->isVisible());
    EXPECT_FALSE(testkit::child<IconAction>(sidebar(), "collapseSidebar")->isVisible());
    EXPECT_TRUE(testkit::child<IconAction>(sidebar(), "expandSidebar")->isVisible());
    EXPECT_FALSE(testkit::child<QPushButton>(sidebar(), "newClassButton")->isVisible());
    EXPECT_TRUE(testkit::child<IconAction>(sidebar(), "newClassIconButton")->isVisible());
    EXPECT_EQ(testkit::child<IconAction>(sidebar(), "newClassIconButton")->toolTip(), QStringLiteral("Neue Klasse"));
    EXPECT_EQ(
        testkit::child<IconAction>(sidebar(), "expandSidebar")->toolTip(), QStringLiteral("Seitenleiste ausklappen"));

    // The short label is the first three characters as a reader sees them, or the whole name if it
    // is shorter. The accented name keeps four code points, because e and its accent count as one.
    // The tooltip carries what the short form drops, with 2024 written as 24/25.
    const struct {
        QString name;
        QString shortLabel;
        QString tooltip;
    } cases[] = {
        {QStringLiteral("7b"), QStringLiteral("7b"), QStringLiteral("7b (24/25)")},
        {QStringLiteral("Physik-AG"), QStringLiteral("Phy"), QStringLiteral("Physik-AG (25/26)")},
        {QStringLiteral("e\u0301tude"), QStringLiteral("e\u0301tu"), QStringLiteral("e\u0301tude (25/26)")},
    };
    for (const auto& c : cases) {
        NavItem* item = classItem(c.name);
        ASSERT_NE(item, nullptr) << qPrintable(c.name);
        EXPECT_TRUE(item->isCollapsed());
        EXPECT_EQ(NavItem::shortLabel(item->label()), c.shortLabel);
        EXPECT_EQ(item->toolTip(), c.tooltip);
        // Screen readers get the full name even while the entry shows only the short one.
        EXPECT_EQ(item->accessibleName(), c.name);
    }
    // Entries with an icon show only the icon; their tooltip is the label.
    EXPECT_EQ(testkit::child<NavItem>(sidebar(), "settingsItem")->toolTip(), QStringLiteral("Einstellungen"));

    // A class added while collapsed comes collapsed.
    createClass(QStringLiteral("5a"), 2025);
    ASSERT_TRUE(showsClasses(4));
    EXPECT_TRUE(classItem(QStringLiteral("5a"))->isCollapsed());

    // Expanding brings back the previous width, the heading and the strip.
    testkit::child<IconAction>(sidebar(), "expandSidebar")->click();
    EXPECT_TRUE(showsPanelWidth(300)) << panelWidth();
    EXPECT_TRUE(testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->isVisible());
    EXPECT_TRUE(testkit::child<QLabel>(sidebar(), "classesHeading")->isVisible());
    EXPECT_TRUE(testkit::child<QLabel>(sidebar(), "productName")->isVisible());
    EXPECT_FALSE(classItem(QStringLiteral("7b"))->isCollapsed());
    EXPECT_EQ(classItem(QStringLiteral("7b"))->detail(), QStringLiteral("24/25"));
    EXPECT_EQ(app->state().preferences()->getBool(QStringLiteral("sidebar.collapsed"), true), false);
    // Collapsing and expanding save only their own flag. Writing 60 as the width here would lose
    // the 300 to return to.
    EXPECT_EQ(widthSaves(), 0);
}

TEST_F(ShellTest, CollapsedFormIsReadFromThePreferences)
{
    // Only the flag is stored, so the program has to start in the collapsed form without any
    // click.
    storePreference(QStringLiteral("sidebar.collapsed"), true);
    start();
    EXPECT_TRUE(showsPanelWidth(60)) << panelWidth();
    EXPECT_FALSE(testkit::child<SidebarResizeHandle>(shell(), "sidebarResizeHandle")->isVisible());
}

TEST_F(ShellTest, LocationMarksTheSelectedEntry)
{
    start();
    const std::int64_t a = createClass(QStringLiteral("7a"), 2024);
    const std::int64_t b = createClass(QStringLiteral("8c"), 2024);
    ASSERT_TRUE(showsClasses(2));
    // These pointers are used up to the end of the test, across all navigation: a change of
    // location alters the selection but must not rebuild the entries.
    NavItem* itemA = classItem(QStringLiteral("7a"));
    NavItem* itemB = classItem(QStringLiteral("8c"));

    // A location below a class marks that class, so the student and exam pages select their
    // class's entry. No student 12 or exam 3 is created; the path alone decides. Each row also
    // checks that the previous mark is gone.
    const struct {
        QString location;
        bool a, b, deleted, settings;
    } cases[] = {
        {QStringLiteral("/"), false, false, false, false},
        {Routes::student(b, 12), false, true, false, false},
        {Routes::schoolClass(a), true, false, false, false},
        {Routes::exam(a, 3), true, false, false, false},
        {QStringLiteral("/settings"), false, false, false, true},
        {QStringLiteral("/deleted-classes"), false, false, true, false},
    };
    for (const auto& c : cases) {
        router().go(c.location);
        EXPECT_EQ(itemA->isSelected(), c.a) << qPrintable(c.location);
        EXPECT_EQ(itemB->isSelected(), c.b) << qPrintable(c.location);
        EXPECT_EQ(testkit::child<NavItem>(sidebar(), "deletedClassesItem")->isSelected(), c.deleted)
            << qPrintable(c.location);
        EXPECT_EQ(testkit::child<NavItem>(sidebar(), "settingsItem")->isSelected(), c.settings)
            << qPrintable(c.location);
    }

    // Assistive technology reads the selection as selected, not as the
    // checked state of a toggle button, and can press the entry.
    router().go(Routes::schoolClass(a));
    // Qt owns and caches the interface, so it must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(itemA);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().selected);
    EXPECT_TRUE(accessible->state().selectable);
    EXPECT_FALSE(accessible->state().checked);
    EXPECT_FALSE(accessible->state().checkable);
    EXPECT_EQ(accessible->role(), QAccessible::ListItem);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("7a"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(itemB)->state().selected);
    QAccessibleActionInterface* press = QAccessible::queryAccessibleInterface(itemB)->actionInterface();
    ASSERT_NE(press, nullptr);
    // Pressing through the accessibility interface has to navigate just as a mouse click does.
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(router().location(), Routes::schoolClass(b));
    // Back to the first class, so that the click below really has to change the location.
    router().go(Routes::schoolClass(a));

    // Clicking entries navigates; a click does not toggle the selection away.
    QTest::mouseClick(itemB, Qt::LeftButton);
    EXPECT_EQ(router().location(), Routes::schoolClass(b));
    // The second click hits an entry that is already selected, which a checkable button would
    // switch off.
    QTest::mouseClick(itemB, Qt::LeftButton);
    EXPECT_TRUE(itemB->isSelected());
    QTest::mouseClick(testkit::child<NavItem>(sidebar(), "settingsItem"), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/settings"));
    QTest::mouseClick(testkit::child<NavItem>(sidebar(), "deletedClassesItem"), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/deleted-classes"));
    // The product name is a plain label, yet a click on it leads back to the start location.
    QTest::mouseClick(testkit::child<QLabel>(sidebar(), "productName"), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/"));
}

TEST_F(ShellTest, ClassListIsByYearThenByNameInGermanOrder)
{
    start();
    // The creation order differs from the expected one throughout, so a list in order of insertion
    // would fail. The later year comes first, which puts 5a on top although it is created last.
    createClass(QStringLiteral("b"), 2024);
    createClass(QStringLiteral("Zusatz"), 2024);
    createClass(QStringLiteral("Übergang"), 2024);
    createClass(QStringLiteral("A"), 2024);
    createClass(QStringLiteral("5a"), 2025);
    ASSERT_TRUE(showsClasses(5));
    // Reads the entries afresh on each call, since the wait below polls it until they are in
    // place.
    const auto labels = [&] {
        QStringList shown;
        for (NavItem* item : classItems())
            shown.append(item->label() + QLatin1Char(' ') + item->detail());
        return shown;
    };
    // In this order once the layout has placed the entries.
    // Case does not count, and "Ü" sits beside "U", not after "Z".
    const QStringList expected {QStringLiteral("5a 25/26"), QStringLiteral("A 24/25"), QStringLiteral("b 24/25"),
        QStringLiteral("Übergang 24/25"), QStringLiteral("Zusatz 24/25")};
    EXPECT_TRUE(waitUntil([&] { return labels() == expected; })) << labels().join(" | ").toStdString();
}

TEST_F(ShellTest, CreatedClassAppearsInTheSidebarAndTheShellGoesToIt)
{
    start();
    createClass(QStringLiteral("5a"), 2023);
    ASSERT_TRUE(showsClasses(1));

    testkit::child<QPushButton>(sidebar(), "newClassButton")->click();
    ClassDialog* dialog = nullptr;
    // The click returns while the dialog is open, so the test can go on and look for it under the
    // root. The lambda also assigns the pointer used below.
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<ClassDialog*>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->mode(), ClassDialog::Mode::newClass);
    // The surrounding blanks must be trimmed: the entry is looked up as 9d without them.
    QTest::keyClicks(testkit::child<QLineEdit>(dialog, "className"), QStringLiteral("  9d "));
    QTest::keyClick(testkit::child<QLineEdit>(dialog, "className"), Qt::Key_Return);

    ASSERT_TRUE(showsClasses(2));
    NavItem* item = classItem(QStringLiteral("9d"));
    ASSERT_NE(item, nullptr);
    // The test never receives the new id directly, so it is read from the location the shell went
    // to.
    const auto id = classIdFromPath(router().location());
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(router().location(), Routes::schoolClass(*id));
    EXPECT_TRUE(waitUntil([&] { return item->isSelected(); }));

    auto* page = qobject_cast<ClassScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->classId(), *id);
    EXPECT_TRUE(waitUntil([&] { return classTitle(page) == QStringLiteral("9d"); }));

    // Stored with the default second half-year of its school year.
    const auto& classes = app->state().data().classes()->value().value();
    const auto created
        = std::find_if(classes.begin(), classes.end(), [&](const SchoolClass& c) { return c.id == *id; });
    ASSERT_NE(created, classes.end());
    // Only the name was typed, so the year is the dialog's own choice. The date is therefore
    // derived from the stored year: 2024 would give 1 February 2025.
    EXPECT_EQ(created->secondHalfStart.date(), QDate(int(created->startYear) + 1, 2, 1));
}

TEST_F(ShellTest, CollapsedNewClassButtonAndStartScreenOpenTheDialogToo)
{
    start();
    auto* startScreen = qobject_cast<StartScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen());
    ASSERT_NE(startScreen, nullptr);
    testkit::child<QPushButton>(startScreen, "startNewClassButton")->click();
    ClassDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<ClassDialog*>()) != nullptr; }));
    QTest::keyClicks(testkit::child<QLineEdit>(dialog, "className"), QStringLiteral("6e"));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();
    ASSERT_TRUE(showsClasses(1));
    // Navigation may come after the list update. It has to be finished before the location is
    // recorded for the comparison below.
    ASSERT_TRUE(waitUntil([&] { return router().location() != QStringLiteral("/"); }));

    testkit::child<IconAction>(sidebar(), "collapseSidebar")->click();
    testkit::child<IconAction>(sidebar(), "newClassIconButton")->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<ClassDialog*>()) != nullptr; }));
    // Cancelled: nothing is created and the location stays.
    const QString location = router().location();
    testkit::child<QPushButton>(dialog, "cancelButton")->click();
    // Objects released with deleteLater() go only when their event is processed. Sending these
    // events now lets the next check find the dialog really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->findChild<ClassDialog*>(), nullptr);
    EXPECT_EQ(router().location(), location);
    EXPECT_EQ(classItems().size(), 1);
}

TEST_F(ShellTest, PagesOfLaterScreensShowTheirTitles)
{
    start();
    const std::int64_t id = createClass(QStringLiteral("7b"), 2024);
    router().go(Routes::schoolClass(id));
    auto* classPage = qobject_cast<ClassScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen());
    ASSERT_NE(classPage, nullptr);
    EXPECT_TRUE(waitUntil([&] { return classTitle(classPage) == QStringLiteral("7b"); }));
    EXPECT_EQ(testkit::child<ScreenScaffold>(classPage, "classPage")->subtitle(), QStringLiteral("Schuljahr 24/25"));

    // A class that does not exist.
    router().go(Routes::schoolClass(id + 100));
    // Moving between classes keeps the same screen object and only gives it another id, so
    // classPage stays valid.
    EXPECT_EQ(testkit::child<RouterView>(shell(), "routerView")->currentScreen(), classPage);
    // The new id is looked up asynchronously, so the old title may still be there at first.
    EXPECT_TRUE(
        waitUntil([&] { return classTitle(classPage) == QStringLiteral("Diese Klasse existiert nicht mehr."); }));

    const struct {
        QString location;
        QString title;
    } cases[] = {
        {QStringLiteral("/settings"), QStringLiteral("Einstellungen")},
        {QStringLiteral("/deleted-classes"), QStringLiteral("Gelöschte Klassen")},
        {Routes::checkpoints(id), QStringLiteral("Sicherungspunkte")},
    };
    for (const auto& c : cases) {
        router().go(c.location);
        // The page is a scaffold, or holds one.
        QWidget* current = testkit::child<RouterView>(shell(), "routerView")->currentScreen();
        // The cast gives null when the screen merely contains the scaffold; the search among its
        // children follows then.
        auto* page = qobject_cast<ScreenScaffold*>(current);
        if (!page && current)
            page = current->findChild<ScreenScaffold*>();
        ASSERT_NE(page, nullptr) << qPrintable(c.location);
        EXPECT_EQ(page->title(), c.title);
    }
}

// Expanded, a class name cut by a narrow sidebar is still readable in full
// as the tooltip; one that fits has none.
TEST(NavItemTest, ACutLabelHasItsTooltip)
{
    // Stands alone without shell or sidebar, so its width is set directly.
    NavItem item(QStringLiteral("Mathematik-Leistungskurs Oberstufe"));
    item.setDetail(QStringLiteral("25/26"));
    item.resize(120, NavItem::kHeight);
    item.show();
    // The tooltip depends on whether the label fits the width, and that is settled only after the
    // resize has been processed, hence the wait.
    EXPECT_TRUE(waitUntil([&] {
        return item.toolTip() == QStringLiteral("Mathematik-Leistungskurs Oberstufe (25/26)");
    })) << item.toolTip().toStdString();
    item.resize(900, NavItem::kHeight);
    EXPECT_TRUE(waitUntil([&] { return item.toolTip().isEmpty(); })) << item.toolTip().toStdString();
    item.setLabel(QStringLiteral("7b"));
    // Checked without waiting: a short label in a wide entry must not bring a tooltip back even
    // for a moment.
    EXPECT_TRUE(item.toolTip().isEmpty());
}

} // namespace
} // namespace kladdora
