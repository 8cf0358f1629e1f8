// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/unlock_screen.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/find_child.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The data directory holds a database encrypted with `password`; the
// session has found it locked.
class UnlockScreenTest : public testing::Test {
protected:
    // The theme has to be in place before a screen is built, as tests compare its colours and
    // fonts. The directory must exist before lockWith writes the database into it.
    void SetUp() override
    {
        theme::apply(*qApp);
        ASSERT_TRUE(QDir().mkpath(paths.dataDirectory));
    }

    // Every test calls this first, since makeScreen's callback uses the session created here. The
    // file is written before the session starts, so that the session finds it encrypted and ends
    // up locked.
    void lockWith(const QString& password, const std::string& extraSql = {})
    {
        // The extra SQL runs while the new database is still open for its creation, so a test can
        // alter the content before the session sees it.
        makeEncryptedDatabase(paths.databaseFile(), password, [&extraSql](Services& services) {
            if (!extraSql.empty())
                testkit::exec(*services.database, extraSql);
        });

        session = std::make_unique<DatabaseSession>(paths);
        session->start();
        ASSERT_TRUE(waitUntil([&] { return !session->state().isLoading(); }));
        ASSERT_TRUE(std::holds_alternative<DatabaseLocked>(session->state().value()));
    }

    // A shown screen that tries passwords on the real session and records them.
    std::unique_ptr<UnlockScreen> makeScreen()
    {
        // Records the password before trying it, so failed attempts count too. Copies of a QFuture
        // share one result, which lets the test await the same attempt the screen is waiting for.
        auto screen = std::make_unique<UnlockScreen>([this](const QString& password) {
            tried << password;
            lastAttempt = session->unlock(password);
            return lastAttempt;
        });
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    bool isOpen() const
    {
        // value() is asked only when there is data; while loading or after an error the answer is
        // simply false.
        return session->state().hasData() && std::holds_alternative<DatabaseOpen>(session->state().value());
    }

    // Adds to what the field already holds. A wrong password empties the field, but another
    // failure keeps the text, and then a test has to clear it itself.
    static void type(UnlockScreen& screen, const QString& text)
    {
        QTest::keyClicks(testkit::child<QLineEdit>(&screen, "passwordField"), text);
    }
    static void pressEnter(UnlockScreen& screen)
    {
        QTest::keyClick(testkit::child<QLineEdit>(&screen, "passwordField"), Qt::Key_Return);
    }
    // Useful only after a submit: a screen that was never submitted is not busy, and the wait
    // would end at once.
    static void waitForResult(UnlockScreen& screen)
    {
        ASSERT_TRUE(waitUntil([&] { return !screen.isBusy(); }));
    }

    TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    AppPaths paths {dir.file(QStringLiteral("data"))};
    std::unique_ptr<DatabaseSession> session;
    QStringList tried;
    // Holds only the latest attempt; each submit that gets through overwrites it.
    QFuture<bool> lastAttempt;
};

TEST_F(UnlockScreenTest, ShowsItsCardAndFocusesTheHiddenField)
{
    lockWith(QStringLiteral("geheim"));
    auto screen = makeScreen();
    // A widget reports focus only while its window is active, so the window is activated before
    // the field is checked.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));

    auto* card = screen->findChild<QWidget*>(QStringLiteral("unlockCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 360);
    const QPoint centre = card->mapTo(screen.get(), card->rect().center());
    EXPECT_NEAR(centre.x(), 640, 2);
    EXPECT_NEAR(centre.y(), 360, 2);

    QStringList texts;
    // Hidden labels are left out, so the list proves that the card shows these two texts and no
    // error line at the start.
    for (auto* label : card->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("Kladdora ist gesperrt"),
            QStringLiteral("Die Daten sind mit einem Passwort verschlüsselt.")}));

    QLineEdit* field = testkit::child<QLineEdit>(screen, "passwordField");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Passwort"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // 0x2022 is the bullet character. The style decides which character masks a password, so it is
    // asked for and not the field.
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), 0x2022);

    QPushButton* button = testkit::child<QPushButton>(screen, "unlockButton");
    EXPECT_EQ(button->text(), QStringLiteral("Entsperren"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(testkit::child<QLabel>(screen, "unlockError")->isVisible());
    EXPECT_FALSE(screen->isWrongPassword());
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(UnlockScreenTest, WrongPasswordShowsTheLineAndEmptiesTheField)
{
    lockWith(QStringLiteral("geheim"));
    auto screen = makeScreen();
    type(*screen, QStringLiteral("falsch"));
    pressEnter(*screen);

    // While the attempt runs the button is disabled.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(testkit::child<QPushButton>(screen, "unlockButton")->isEnabled());
    waitForResult(*screen);

    EXPECT_EQ(tried, QStringList {QStringLiteral("falsch")});
    // A wrong password is an ordinary result, false, and not an exception; other failures arrive
    // as exceptions.
    EXPECT_FALSE(await(lastAttempt));
    EXPECT_TRUE(screen->isWrongPassword());
    EXPECT_TRUE(testkit::child<QLineEdit>(screen, "passwordField")->text().isEmpty());
    EXPECT_TRUE(testkit::child<QPushButton>(screen, "unlockButton")->isEnabled());
    QLabel* line = testkit::child<QLabel>(screen, "unlockError");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Falsches Passwort."));
    // The style may apply colours and fonts only when a widget is polished, so that is forced
    // before they are read.
    line->ensurePolished();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), theme::color::destructive);
    EXPECT_LT(line->font().pixelSize(), QApplication::font().pixelSize());
    EXPECT_TRUE(std::holds_alternative<DatabaseLocked>(session->state().value()));

    // Retrying needs no wait; the right password opens and clears the flag.
    type(*screen, QStringLiteral("geheim"));
    QTest::mouseClick(testkit::child<QPushButton>(screen, "unlockButton"), Qt::LeftButton);
    waitForResult(*screen);
    EXPECT_TRUE(await(lastAttempt));
    EXPECT_TRUE(isOpen());
    // No gate stands around the screen in this fixture, so it survives the unlocking and its
    // cleared state can be checked.
    EXPECT_FALSE(screen->isWrongPassword());
    EXPECT_FALSE(testkit::child<QLabel>(screen, "unlockError")->isVisible());
    EXPECT_EQ(tried, (QStringList {QStringLiteral("falsch"), QStringLiteral("geheim")}));
}

TEST_F(UnlockScreenTest, PasswordIsSubmittedExactlyAsTyped)
{
    // Spaces around it belong to the password.
    lockWith(QStringLiteral(" ge'heim "));
    auto screen = makeScreen();
    // The same password without its outer spaces must fail. If spaces were trimmed anywhere on the
    // way, the two entries could not be told apart.
    type(*screen, QStringLiteral("ge'heim"));
    pressEnter(*screen);
    waitForResult(*screen);
    EXPECT_TRUE(screen->isWrongPassword());

    type(*screen, QStringLiteral(" ge'heim "));
    pressEnter(*screen);
    waitForResult(*screen);
    EXPECT_EQ(tried, (QStringList {QStringLiteral("ge'heim"), QStringLiteral(" ge'heim ")}));
    EXPECT_TRUE(isOpen());
}

TEST_F(UnlockScreenTest, EmptyPasswordIsSubmittedAndWrong)
{
    lockWith(QStringLiteral("geheim"));
    auto screen = makeScreen();
    // Nothing was typed: the button works on an empty field too, and the empty text goes to the
    // session like any other password.
    QTest::mouseClick(testkit::child<QPushButton>(screen, "unlockButton"), Qt::LeftButton);
    waitForResult(*screen);
    // An ASSERT, since front() below needs an entry.
    ASSERT_EQ(tried.size(), 1);
    EXPECT_TRUE(tried.front().isEmpty());
    EXPECT_TRUE(screen->isWrongPassword());
    EXPECT_TRUE(testkit::child<QLabel>(screen, "unlockError")->isVisible());
}

TEST_F(UnlockScreenTest, SubmittingTwiceQuicklyUnlocksOnce)
{
    lockWith(QStringLiteral("geheim"));
    auto screen = makeScreen();
    type(*screen, QStringLiteral("falsch"));
    pressEnter(*screen);
    // The screen is busy from the first Enter on, so this Enter, the click and the direct submit()
    // must all be dropped.
    pressEnter(*screen);
    QTest::mouseClick(testkit::child<QPushButton>(screen, "unlockButton"), Qt::LeftButton);
    // Called directly, which gets past the disabled button and shows that submit() itself refuses
    // while an attempt runs.
    screen->submit();
    EXPECT_EQ(tried.size(), 1);
    waitForResult(*screen);
    // Counted again after the answer, to show that the extra submits were dropped and not queued
    // for later.
    EXPECT_EQ(tried.size(), 1);

    // Once the answer is there the next submit goes through again.
    type(*screen, QStringLiteral("geheim"));
    pressEnter(*screen);
    // Comes while the second attempt is running and is dropped as well, so the total is 2 and not
    // 3.
    QTest::mouseClick(testkit::child<QPushButton>(screen, "unlockButton"), Qt::LeftButton);
    waitForResult(*screen);
    EXPECT_EQ(tried.size(), 2);
    EXPECT_TRUE(isOpen());
}

TEST_F(UnlockScreenTest, OtherFailuresAreShownAndTheButtonComesBack)
{
    // The right password opens the file, but preparing the data fails: it
    // claims an older layout whose tables are missing.
    lockWith(QStringLiteral("geheim"),
        "DROP TABLE grade_entries; DROP TABLE term_grades; DROP TABLE students; "
        "PRAGMA user_version = 1;");
    auto screen = makeScreen();
    type(*screen, QStringLiteral("geheim"));
    pressEnter(*screen);
    waitForResult(*screen);

    QString error;
    // await rethrows the failure of the attempt. If nothing were thrown, the error would stay
    // empty and the ASSERT below would stop the test.
    try {
        await(lastAttempt);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Also needed by the contains check further down: every text contains the empty string, so an
    // empty error would make that check fail.
    ASSERT_FALSE(error.isEmpty());
    EXPECT_FALSE(screen->isWrongPassword());
    EXPECT_TRUE(testkit::child<QPushButton>(screen, "unlockButton")->isEnabled());
    EXPECT_TRUE(testkit::child<QLabel>(screen, "unlockError")->isVisible());
    // The German sentence; the engine's words (`error`) go to the log only.
    EXPECT_EQ(testkit::child<QLabel>(screen, "unlockError")->text(),
        QStringLiteral("Die Daten konnten nicht geöffnet werden: Der Vorgang konnte nicht abgeschlossen werden. "
                       "Bitte erneut versuchen."));
    EXPECT_FALSE(testkit::child<QLabel>(screen, "unlockError")->text().contains(error));
    // Unlike after a wrong password, the text stays, so the teacher can try again without typing
    // it anew.
    EXPECT_EQ(testkit::child<QLineEdit>(screen, "passwordField")->text(), QStringLiteral("geheim"));
    EXPECT_TRUE(std::holds_alternative<DatabaseLocked>(session->state().value()));

    // A wrong password afterwards shows the wrong-password line instead.
    testkit::child<QLineEdit>(screen, "passwordField")->clear();
    type(*screen, QStringLiteral("falsch"));
    pressEnter(*screen);
    waitForResult(*screen);
    EXPECT_EQ(testkit::child<QLabel>(screen, "unlockError")->text(), QStringLiteral("Falsches Passwort."));
}

TEST_F(UnlockScreenTest, ScreenGoneBeforeTheAnswerIsLeftAlone)
{
    lockWith(QStringLiteral("geheim"));
    auto screen = makeScreen();
    type(*screen, QStringLiteral("geheim"));
    pressEnter(*screen);
    // Destroys the screen while its attempt is still running. The session and the fixture's copy
    // of the future live on, so the attempt can finish.
    screen.reset();
    EXPECT_TRUE(await(lastAttempt));
    // Delivers what may still be queued for the screen; anything that reached for the deleted
    // object would show up here.
    QCoreApplication::processEvents();
    // Unlocking belongs to the session, so it takes effect even though the screen that asked for
    // it is gone.
    EXPECT_TRUE(isOpen());
}

} // namespace
} // namespace kladdora
