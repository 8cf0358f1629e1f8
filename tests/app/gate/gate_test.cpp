// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/database_gate.h"
#include "app/gate/unlock_screen.h"
#include "app/root_widget.h"
#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/providers/app_state.h"
#include "data/repositories/class_repository.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/find_child.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/average_format.h"
#include "ui/widgets/confirm_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Drives the real root widget over a temporary data directory and checks which view the gate shows
// while the session's state moves between loading, error, locked and page. A test first puts the
// database file it needs in place, or none, then builds the app. Opening runs asynchronously, so
// the checks wait for the expected view before they read anything from it. The fixture's page
// factory counts its calls, which tells a kept page from a rebuilt one. Views the gate drops are
// deleted later, so checks on deleted widgets need the pending deletions flushed first.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // An ASSERT macro returns only from the function it stands in: a failure here marks the test
    // as failed, but the caller carries on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Deletes the views the gate has let go of.
void flushDeletes()
{
    // processEvents alone does not deliver DeferredDelete events outside a running event loop, so
    // they are sent explicitly; the null receiver stands for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The gate has exactly one view, the current one, and it is shown.
void expectOneView(const DatabaseGate& gate)
{
    // Must come before counting: a view released with deleteLater is still a child of the area
    // until its deletion is delivered.
    flushDeletes();
    auto* area = testkit::child<AsyncView>(&gate, "gateView");
    // Direct children only, since the widgets nested inside a view would be counted as views
    // otherwise.
    const auto children = area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(children.size(), 1);
    EXPECT_TRUE(children.front()->isVisible());
    // Only the page and the unlock screen are compared with the area's content; for loading and
    // error the count and the visibility are all that is checked.
    if (gate.view() == DatabaseGate::View::page || gate.view() == DatabaseGate::View::locked) {
        EXPECT_EQ(children.front(), area->content());
    }
}

// Builds the app on request rather than in SetUp, so that a test can prepare the data directory
// first. GoogleTest makes a new fixture for each test, so the directory and the page count start
// afresh every time.
class GateTest : public testing::Test {
protected:
    // Only names the directory. Tests that place a file in it call makeDataDirectory first; the
    // others start without any data.
    AppPaths paths() const { return AppPaths {dir.file(QStringLiteral("data"))}; }
    QString databaseFile() const { return paths().databaseFile(); }
    void makeDataDirectory() { ASSERT_TRUE(QDir().mkpath(paths().dataDirectory)); }

    // The real root over the test's data directory and preferences file.
    std::unique_ptr<RootWidget> makeApp() { return makeApp(paths()); }
    // For tests with a data directory of their own. The preferences file still comes from the
    // fixture's directory, so apps built one after the other in a test share it.
    std::unique_ptr<RootWidget> makeApp(const AppPaths& dataPaths)
    {
        auto state
            = std::make_unique<AppState>(Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))), dataPaths);
        auto app = std::make_unique<RootWidget>(std::move(state));
        // The factory keeps a pointer to the fixture, so the app must not outlive it; the tests
        // hold the app in a local variable, which goes first.
        app->setPageFactory([this] {
            ++pagesMade;
            auto* page = new QLabel(QStringLiteral("Seite"));
            page->setObjectName(QStringLiteral("testPage"));
            return page;
        });
        // The loading test relies on this size: its expected centre of 640, 360 is half of 1280 by
        // 720.
        app->resize(1280, 720);
        app->show();
        return app;
    }

    static bool shows(const RootWidget& app, DatabaseGate::View view) { return testkit::gateView(&app) == view; }

    TempDir dir;
    int pagesMade = 0;
};

// Starts with no data directory at all, so opening has to create both the directory and the
// database.
TEST_F(GateTest, NewDataPassesThroughLoadingToThePage)
{
    auto app = makeApp();

    // Opening runs on the database worker; until its result arrives the gate
    // shows the indeterminate progress bar, 160 wide, in the middle.
    ASSERT_EQ(testkit::gateView(app.get()), DatabaseGate::View::loading);
    auto* bar = testkit::gateOf(app.get())->findChild<QProgressBar*>(QStringLiteral("loadingBar"));
    ASSERT_NE(bar, nullptr);
    // Minimum and maximum both 0 is how a QProgressBar is told to show an endless animation
    // instead of a percentage.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->width(), 160);
    // The bar's centre is converted to the root's coordinates, since its own position is relative
    // to its parent.
    const QPoint barCentre = bar->mapTo(app.get(), bar->rect().center());
    EXPECT_NEAR(barCentre.x(), 640, 2);
    EXPECT_NEAR(barCentre.y(), 360, 8);
    expectOneView(*testkit::gateOf(app.get()));

    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    EXPECT_EQ(testkit::gatePage(app.get())->objectName(), QStringLiteral("testPage"));
    EXPECT_EQ(pagesMade, 1);
    expectOneView(*testkit::gateOf(app.get()));
    EXPECT_TRUE(QFile::exists(databaseFile()));
    // std::get throws if the session is in another state than open, which also fails the test. A
    // newly created database has no password.
    const auto& open = std::get<DatabaseOpen>(app->state().session().state().value());
    EXPECT_FALSE(open.encrypted);
}

TEST_F(GateTest, PlainFileOpensWithoutAskingForAPassword)
{
    makeDataDirectory();
    makePlainDatabase(databaseFile());
    auto app = makeApp();
    bool everLocked = false;
    // A locked view that came and went between two polls of waitUntil would go unnoticed, so the
    // view is also sampled at every state change.
    QObject::connect(&app->state().session(), &DatabaseSession::stateChanged,
        [&] { everLocked = everLocked || shows(*app, DatabaseGate::View::locked); });
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    EXPECT_FALSE(everLocked);
    EXPECT_EQ(pagesMade, 1);
}

// The scope's content is the gate, not the page, so the scope stays in place when the gate swaps
// its page, and each new page finds it among its ancestors.
TEST_F(GateTest, PageSitsBelowTheAverageFormatScope)
{
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    EXPECT_EQ(AverageFormatScope::of(testkit::gatePage(app.get())), app->findChild<AverageFormatScope*>());
    EXPECT_EQ(app->findChild<AverageFormatScope*>()->content(), testkit::gateOf(app.get()));
}

TEST_F(GateTest, DefaultPageIsShownWithoutAFactory)
{
    auto state = std::make_unique<AppState>(Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))), paths());
    // Built without makeApp, which would install a factory. The root is not even shown here: the
    // gate's view changes regardless of visibility.
    RootWidget app(std::move(state));
    ASSERT_TRUE(waitUntil([&] { return shows(app, DatabaseGate::View::page); }));
    ASSERT_NE(testkit::gatePage(&app), nullptr);
    EXPECT_EQ(testkit::gatePage(&app)->objectName(), QStringLiteral("plainPage"));
}

TEST_F(GateTest, CorruptFilesShowTheError)
{
    // A file with the plain header and nothing readable behind it, and a real
    // database whose first page (the schema) was overwritten.
    QByteArray headerAndGarbage("SQLite format 3", 16);
    // The header is 15 characters and a zero byte, 16 in all, so 4080 bytes follow to make 4096.
    // They vary but are the same in every run: 0x5A first, then 0x5A ^ 31 = 0x45.
    for (int i = 0; headerAndGarbage.size() < 4096; ++i)
        headerAndGarbage.append(char(0x5A ^ (i * 31)));

    // Each entry writes its own kind of damaged file to the given path. An ASSERT inside one of
    // them ends only that lambda, not the test.
    const std::function<void(const QString&)> corruptions[] = {
        [&headerAndGarbage](const QString& file) { writeFile(file, headerAndGarbage); },
        [](const QString& file) {
            makePlainDatabase(file);
            QFile f(file);
            // ReadWrite keeps the existing content; WriteOnly alone would truncate the file and
            // leave no database to damage.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // SQLite's file header takes the first 100 bytes and stays intact, so the file still
            // looks like a database; 100 + 3996 = 4096 overwrites the rest of the first page.
            ASSERT_TRUE(f.seek(100));
            ASSERT_EQ(f.write(QByteArray(3996, '\x7F')), 3996);
        },
    };
    for (const auto& corrupt : corruptions) {
        // Clears away the previous round's file. That round's app is gone by now, as it was local
        // to the loop body.
        QDir(paths().dataDirectory).removeRecursively();
        makeDataDirectory();
        corrupt(databaseFile());

        auto app = makeApp();
        // Waits for the end of loading, not for the error view itself, so a wrong outcome is
        // reported by the next line with the view it reached instead of as a timeout.
        ASSERT_TRUE(waitUntil([&] { return !shows(*app, DatabaseGate::View::loading); }));
        ASSERT_EQ(testkit::gateView(app.get()), DatabaseGate::View::error);
        // The session's own message only has to exist; the label shows a fixed German sentence,
        // compared in full below.
        const QString error = app->state().session().state().errorMessage();
        EXPECT_FALSE(error.isEmpty());
        auto* text = testkit::gateOf(app.get())->findChild<QLabel*>(QStringLiteral("errorText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(),
            QStringLiteral("Die Daten konnten nicht geöffnet werden: Die Daten sind beschädigt und können nicht "
                           "gelesen werden. Bitte eine Sicherung importieren."));
        EXPECT_TRUE(text->isVisible());
        // Counts over both rounds: no page may be built for a file that cannot be read.
        EXPECT_EQ(pagesMade, 0);
        expectOneView(*testkit::gateOf(app.get()));
    }
}

TEST_F(GateTest, UnreadableDataDirectoryShowsTheWholeError)
{
    // A plain file where the data directory should be: it cannot be created.
    // The message wraps over several lines.
    const AppPaths blocked {dir.file(QString(120, QLatin1Char('x')))};
    // The file sits at the very path the app takes for its data directory, so the directory cannot
    // be made and no database can be opened inside it.
    writeFile(blocked.dataDirectory, "kein Verzeichnis");
    auto app = makeApp(blocked);
    ASSERT_TRUE(waitUntil([&] { return !shows(*app, DatabaseGate::View::loading); }));
    ASSERT_EQ(testkit::gateView(app.get()), DatabaseGate::View::error);
    auto* text = testkit::gateOf(app.get())->findChild<QLabel*>(QStringLiteral("errorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
        QStringLiteral("Die Daten konnten nicht geöffnet werden: Beim Lesen oder Schreiben der Daten ist etwas "
                       "schiefgegangen. Bitte prüfen, ob das Laufwerk erreichbar ist, und erneut versuchen."));
    // The path is the developer's matter, not the teacher's.
    EXPECT_FALSE(text->text().contains(blocked.dataDirectory));

    // Every line is visible: the label is as tall as its wrapped text, once
    // the layout has placed it.
    const int oneLine = text->fontMetrics().height();
    // The needed height is computed anew at every poll, because it depends on the width, which the
    // layout may still change.
    EXPECT_TRUE(waitUntil([&] { return text->height() >= text->heightForWidth(text->width()); }))
        << text->height() << " < " << text->heightForWidth(text->width());
    // Makes sure the text really wraps to more than two lines; with a single line the height check
    // above would prove little.
    EXPECT_GT(text->heightForWidth(text->width()), 2 * oneLine);
}

TEST_F(GateTest, EncryptedFileShowsTheUnlockScreenUntilTheRightPassword)
{
    makeDataDirectory();
    makeEncryptedDatabase(databaseFile(), QStringLiteral("geheim"));
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return !shows(*app, DatabaseGate::View::loading); }));
    ASSERT_EQ(testkit::gateView(app.get()), DatabaseGate::View::locked);
    // This pointer is compared again after the wrong password, to show that the gate kept the
    // screen and did not build a new one.
    UnlockScreen* screen = testkit::gateUnlockScreen(app.get());
    ASSERT_NE(screen, nullptr);
    expectOneView(*testkit::gateOf(app.get()));
    EXPECT_EQ(pagesMade, 0);

    // A wrong password keeps the screen (the same one, showing the error).
    QTest::keyClicks(testkit::child<QLineEdit>(screen, "passwordField"), QStringLiteral("falsch"));
    QTest::keyClick(testkit::child<QLineEdit>(screen, "passwordField"), Qt::Key_Return);
    // Submitting makes the screen busy at once, so no longer being busy means that the answer has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(testkit::gateUnlockScreen(app.get()), screen);
    EXPECT_TRUE(screen->isWrongPassword());

    // Becomes null when the screen is deleted, which a raw pointer could not tell.
    QPointer<UnlockScreen> unlock(screen);
    // The wrong attempt emptied the field, so the right password can be typed without clearing it
    // first.
    QTest::keyClicks(testkit::child<QLineEdit>(screen, "passwordField"), QStringLiteral("geheim"));
    QTest::mouseClick(testkit::child<QPushButton>(screen, "unlockButton"), Qt::LeftButton);
    // Waits on the gate's view and not on the screen, which the gate lets go of once the page
    // takes its place.
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    EXPECT_EQ(pagesMade, 1);
    expectOneView(*testkit::gateOf(app.get()));
    // Holds only after expectOneView, which delivers the screen's pending deletion.
    EXPECT_TRUE(unlock.isNull());
    EXPECT_TRUE(std::get<DatabaseOpen>(app->state().session().state().value()).encrypted);
}

TEST_F(GateTest, ReplacedDataGoesThroughLoadingAndIsRebuilt)
{
    auto app = makeApp();
    DatabaseSession& session = app->state().session();
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    QPointer<QWidget> firstPage = testkit::gatePage(app.get());

    // A password change keeps the database object, and so the page.
    await(session.changePassword(QStringLiteral("neu")));
    EXPECT_EQ(testkit::gatePage(app.get()), firstPage.data());
    // std::nullopt takes the password away again; like setting one, it must leave the page alone.
    await(session.changePassword(std::nullopt));
    EXPECT_EQ(testkit::gatePage(app.get()), firstPage.data());
    EXPECT_EQ(pagesMade, 1);

    // Installing data that is not encrypted: loading, then a new page.
    auto replaced = session.replaceData([](const AppPaths&) {});
    // Checked without waiting: the gate must have left the page by the time replaceData returns,
    // since the old database is about to go.
    EXPECT_EQ(testkit::gateView(app.get()), DatabaseGate::View::loading);
    expectOneView(*testkit::gateOf(app.get()));
    // The flush in expectOneView has deleted the old page by now, so nothing of it can still use
    // the replaced database.
    EXPECT_TRUE(firstPage.isNull());
    await(replaced);
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    EXPECT_EQ(pagesMade, 2);

    // Installing encrypted data: loading, then the unlock screen.
    const QString encrypted = dir.file(QStringLiteral("encrypted.sqlite"));
    makeEncryptedDatabase(encrypted, QStringLiteral("pw"));
    // The path is captured by value, so the function does not depend on how long the local
    // variable lives.
    replaced = session.replaceData([encrypted](const AppPaths& target) {
        // QFile::copy does not overwrite: it returns false while the target exists, so the old
        // database has to be removed first.
        QFile::remove(target.databaseFile());
        if (!QFile::copy(encrypted, target.databaseFile()))
            throw std::runtime_error("copy failed");
    });
    EXPECT_EQ(testkit::gateView(app.get()), DatabaseGate::View::loading);
    EXPECT_NE(testkit::gateOf(app.get())->findChild<QProgressBar*>(QStringLiteral("loadingBar")), nullptr);
    await(replaced);
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::locked); }));
    expectOneView(*testkit::gateOf(app.get()));

    UnlockScreen* screen = testkit::gateUnlockScreen(app.get());
    QTest::keyClicks(testkit::child<QLineEdit>(screen, "passwordField"), QStringLiteral("pw"));
    // Key_Enter is the keypad's key, Key_Return the main one; the unlock screen must accept both.
    QTest::keyClick(testkit::child<QLineEdit>(screen, "passwordField"), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    // One page at the start, one after the plain replacement and one after unlocking. The locked
    // data added none until its password was given.
    EXPECT_EQ(pagesMade, 3);
}

// Data an import put aside is offered on the error and on the unlock screen,
// so a teacher who imported a damaged backup, or one whose password she no
// longer knows, gets her data back without leaving the program.
TEST_F(GateTest, ErrorAndUnlockScreensOfferTheDataAnImportPutAside)
{
    // The explicit length keeps the zero byte that ends the header. Zeros follow, so the file
    // starts like a plain database but holds nothing readable.
    const QByteArray zeros = QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0');
    const QString forgotten = dir.file(QStringLiteral("forgotten.sqlite"));
    makeEncryptedDatabase(forgotten, QStringLiteral("vergessen"));
    QFile source(forgotten);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray encrypted = source.readAll();

    // false imports the zeros and ends on the error view; true imports the encrypted file and ends
    // on the unlock screen.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "unlock screen" : "error screen");
        // A directory of its own for each round, so data put aside in the first round does not
        // count in the second.
        TempDir data;
        const AppPaths dataPaths {data.path()};
        // The class 7b marks the teacher's own data; finding it at the end proves that this
        // database came back and not the imported one.
        makePlainDatabase(dataPaths.databaseFile(),
            [](Services& services) { await(services.classRepository->create(QStringLiteral("7b"), 2025)); });
        BackupContents imported;
        imported.entries = {{QStringLiteral("database.sqlite"), locked ? encrypted : zeros}};
        // Runs before the app starts, so the app finds the imported file in place and the
        // teacher's data already put aside.
        installBackup(imported, dataPaths);

        auto app = makeApp(dataPaths);
        const auto view = locked ? DatabaseGate::View::locked : DatabaseGate::View::error;
        ASSERT_TRUE(waitUntil([&] { return shows(*app, view); }));
        DatabaseGate* gate = testkit::gateOf(app.get());
        QPushButton* restore = nullptr;
        // The offer can appear later than the view it belongs to, so the button is looked up again
        // at every poll.
        ASSERT_TRUE(waitUntil([&] {
            restore = gate->findChild<QPushButton*>(QStringLiteral("restoreOfferedButton"));
            return restore && restore->isVisible();
        }));
        EXPECT_TRUE(restore->accessibleName().startsWith(QStringLiteral("Daten vom ")));
        restore->click();
        // Clicking the offer only opens a question; the data is restored after it is confirmed.
        auto* question = testkit::shownDialog<ConfirmDialog>(app.get());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title(), QStringLiteral("Daten wiederherstellen?"));
        testkit::child<QPushButton>(question, "confirmButton")->click();
        ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
        const auto database = app->state().session().database();
        ASSERT_NE(database, nullptr);
        // Exactly one entry: the restored data has left the list and the imported file has taken
        // its place.
        EXPECT_EQ(testkit::scalar(*database, "SELECT count(*) FROM school_classes WHERE name = '7b'"), 1);
        // What was shown instead is kept in turn.
        EXPECT_EQ(listReplacedData(dataPaths).size(), 1);
    }
}

TEST_F(GateTest, APasswordChangeCutShortIsUndoneAndSaidSo)
{
    // A password was being set when the power went: the copy of the plain
    // file lies beside a file already (partly) encrypted.
    makeDataDirectory();
    makePlainDatabase(databaseFile(),
        [](Services& services) { await(services.classRepository->create(QStringLiteral("7b"), 2025)); });
    // Copied while the file is still plain, then the encrypted file replaces the original, which
    // gives the state an interrupted change leaves behind.
    ASSERT_TRUE(QFile::copy(databaseFile(), databaseFile() + QStringLiteral(".password-change")));
    const QString encrypted = dir.file(QStringLiteral("encrypted.sqlite"));
    makeEncryptedDatabase(encrypted, QStringLiteral("neu"));
    QFile::remove(databaseFile());
    ASSERT_TRUE(QFile::copy(encrypted, databaseFile()));

    auto app = makeApp();
    // Reaching the page without a password shows that the plain copy won over the encrypted file.
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    // The message may come later than the page, so it gets its own wait.
    EXPECT_TRUE(waitUntil([&] {
        return testkit::toastTexts(app.get()).contains(
            QStringLiteral("Das Passwort wurde nicht festgelegt: Der Vorgang wurde unterbrochen. Die Daten "
                           "sind weiterhin nicht verschlüsselt."));
    }));
    // The encrypted file was made without any class, so a count of 1 can only come from the
    // restored copy.
    EXPECT_EQ(testkit::scalar(*app->state().session().database(), "SELECT count(*) FROM school_classes"), 1);
}

TEST_F(GateTest, NewPageFactoryRebuildsTheOpenPage)
{
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return shows(*app, DatabaseGate::View::page); }));
    QPointer<QWidget> before = testkit::gatePage(app.get());
    // Replaces the factory while a page is open. The gate has to rebuild within this call, as the
    // checks below do not wait.
    app->setPageFactory([] {
        auto* shell = new QWidget;
        shell->setObjectName(QStringLiteral("shell"));
        return shell;
    });
    EXPECT_EQ(testkit::gatePage(app.get())->objectName(), QStringLiteral("shell"));
    expectOneView(*testkit::gateOf(app.get()));
    EXPECT_TRUE(before.isNull());
}

TEST_F(GateTest, RootSetsTitleAndGermanLocale)
{
    auto app = makeApp();
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Kladdora"));
    // A default-constructed QLocale is the application-wide default, so this checks what the root
    // set for all number and date formatting.
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    // The toolkit's own texts are German when Qt's translations are installed.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
        // Skipped, not failed, where Qt's German translation file is not installed.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
}

} // namespace
} // namespace kladdora
