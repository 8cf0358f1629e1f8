// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "testkit/widget_helpers.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Each test gets a fresh window, passes it to confirm() or promptText() as the parent, and picks
// the resulting dialog up from the window's children. Simulated keys and clicks then end the
// dialog, and await() reads the answer from the future that the call returned. The dialog has to
// be looked up before the input that closes it, because a closed dialog gets deleted.
class DialogTest : public testing::Test {
protected:
    // Searches the window's descendants by type and does not wait, so the dialog must already
    // exist and be visible when confirm() or promptText() returns. A hidden dialog fails the test
    // but is still returned; a missing one gives null without a failure here, which is why callers
    // follow up with ASSERT_NE.
    template <typename Dialog> Dialog* openDialog()
    {
        Dialog* dialog = window->findChild<Dialog*>();
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        return dialog;
    }

    // Owns the parent of the dialogs, so a dialog still open at the end of a test goes down with
    // it. One test resets it early on purpose.
    std::unique_ptr<QWidget> window = makeWindow();
};

// --- confirm -------------------------------------------------------------

TEST_F(DialogTest, ConfirmShowsTitleDescriptionAndTheTwoButtons)
{
    // The trailing true asks for the destructive variant, which changes both the button's style
    // and which button Enter presses.
    auto answer = confirm(window.get(), QStringLiteral("Klasse „5a“ löschen?"),
        QStringLiteral("Alle Noten der Klasse gehen verloren."), QStringLiteral("Löschen"), true);
    auto* dialog = openDialog<ConfirmDialog>();
    // ASSERT rather than EXPECT, since the following lines dereference the pointer.
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->title(), QStringLiteral("Klasse „5a“ löschen?"));
    EXPECT_EQ(testkit::child<QLabel>(dialog, "confirmDescription")->text(),
        QStringLiteral("Alle Noten der Klasse gehen verloren."));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
    // The style is checked through the dynamic property "kind", a plain string, so renaming a kind
    // breaks these comparisons even if the look stays the same.
    EXPECT_EQ(
        testkit::child<QPushButton>(dialog, "cancelButton")->property("kind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->property("kind").toString(),
        QStringLiteral("destructive"));
    // A destructive question is not confirmed by Enter: "Abbrechen" is the default.
    EXPECT_FALSE(testkit::child<QPushButton>(dialog, "confirmButton")->isDefault());
    // In a QDialog, Enter goes to the default button, so this pair of checks fixes what a hasty
    // Enter does.
    EXPECT_TRUE(testkit::child<QPushButton>(dialog, "cancelButton")->isDefault());
    // Checked before the click: the future has to stay pending for as long as the question is
    // open.
    EXPECT_FALSE(answer.isFinished());

    QTest::mouseClick(testkit::child<QPushButton>(dialog, "confirmButton"), Qt::LeftButton);
    EXPECT_TRUE(await(answer));
}

TEST_F(DialogTest, ConfirmDefaultsToLoeschenInThePrimaryStyle)
{
    // With three arguments the button text and the style come from the defaults of confirm(), and
    // those defaults are what this test pins down.
    auto answer = confirm(window.get(), QStringLiteral("Titel"), QStringLiteral("Beschreibung"));
    auto* dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(
        testkit::child<QPushButton>(dialog, "confirmButton")->property("kind").toString(), QStringLiteral("primary"));
    // Enter presses the confirm button.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(await(answer));
}

// Escape, the cancel button, closing and losing the parent all have to finish the future with
// false, so a caller waiting on it does not hang. The block that destroys the window has to come
// last, as the others need it as a parent.
TEST_F(DialogTest, ConfirmGivesFalseForEveryOtherWayOut)
{
    {
        SCOPED_TRACE("Escape");
        auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
        auto* dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(await(answer));
    }
    {
        SCOPED_TRACE("Abbrechen");
        auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
        auto* dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(testkit::child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
        EXPECT_FALSE(await(answer));
    }
    {
        SCOPED_TRACE("closing the dialog's window");
        auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
        auto* dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        // Takes the way of the title bar's close button, where neither a key nor a button of the
        // dialog is involved.
        dialog->close();
        EXPECT_FALSE(await(answer));
    }
    {
        SCOPED_TRACE("the main window goes away");
        auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
        // No pointer is kept here, because the dialog does not outlive the next statement.
        ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
        // Destroys the window and, as its child, the open dialog. No button handler runs, so the
        // answer has to come from the teardown itself.
        window.reset();
        EXPECT_FALSE(await(answer));
    }
}

// Desktop habits: Tab moves between the buttons, and Enter presses the
// button that has the focus.
TEST_F(DialogTest, ConfirmFollowsTheKeyboard)
{
    auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
    auto* dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog);
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // lines below send keys to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), testkit::child<QPushButton>(dialog, "confirmButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), testkit::child<QPushButton>(dialog, "cancelButton"));
    // The confirm button would take Enter at first, as its initial focus shows; after Tab the same
    // key has to cancel, so focus wins over the initial default.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(await(answer));
}

// A destructive question: Enter does not confirm, neither on the dialog nor
// from the focused button; confirming takes Tab to the red button first.
TEST_F(DialogTest, DestructiveConfirmIsNotConfirmedByEnter)
{
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both are
    // tried.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("Löschen"), true);
        auto* dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(QApplication::focusWidget(), testkit::child<QPushButton>(dialog, "cancelButton"));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(await(answer));
        // The answer can arrive before the dialog is deleted. Without this wait, the lookup in the
        // next pass could find the old dialog instead of the new one.
        ASSERT_TRUE(waitUntil([&] { return window->findChild<ConfirmDialog*>() == nullptr; }));
    }
    // Counterpart to the loop: one Tab moves the focus from cancel to confirm, and then Enter does
    // give true.
    auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("Löschen"), true);
    auto* dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), testkit::child<QPushButton>(dialog, "confirmButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(await(answer));
}

TEST_F(DialogTest, ClosedDialogsAreDeleted)
{
    auto answer = confirm(window.get(), QStringLiteral("T"), QStringLiteral("D"));
    // QPointer turns null when its object is destroyed; a raw pointer would dangle and could not
    // show the deletion.
    QPointer<ConfirmDialog> dialog = openDialog<ConfirmDialog>();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The value is ignored, as only the end of the dialog matters here.
    await(answer);
    // Polled, because the deletion may come some event loop rounds after the answer.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

// --- promptText ------------------------------------------------------------

TEST_F(DialogTest, PromptShowsLabelInputAndButtons)
{
    // nullopt stands for "no initial text" and leaves the field empty; the last argument is only
    // the placeholder.
    auto answer = promptText(window.get(), QStringLiteral("Neues Fach"), QStringLiteral("Name"),
        QStringLiteral("Anlegen"), std::nullopt, QStringLiteral("z. B. Mathematik"));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_LE(dialog->width(), 420);
    EXPECT_EQ(dialog->title(), QStringLiteral("Neues Fach"));
    EXPECT_EQ(testkit::child<QLabel>(dialog, "promptLabel")->text(), QStringLiteral("Name"));
    EXPECT_TRUE(testkit::child<QLineEdit>(dialog, "promptInput")->text().isEmpty());
    EXPECT_EQ(testkit::child<QLineEdit>(dialog, "promptInput")->placeholderText(), QStringLiteral("z. B. Mathematik"));
    // Asks the dialog for its own focus child, which works without activating the window, unlike
    // QApplication::focusWidget().
    EXPECT_EQ(dialog->focusWidget(), testkit::child<QLineEdit>(dialog, "promptInput"));
    EXPECT_FALSE(testkit::child<QLabel>(dialog, "emptyTextLine")->isVisible());
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(
        testkit::child<QPushButton>(dialog, "cancelButton")->property("kind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Anlegen"));
    EXPECT_EQ(
        testkit::child<QPushButton>(dialog, "confirmButton")->property("kind").toString(), QStringLiteral("primary"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Cancelling is told apart from a typed text by nullopt, not by an empty string.
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(DialogTest, PromptWithOnlySpacesStaysOpenAndAsksForAName)
{
    auto answer
        = promptText(window.get(), QStringLiteral("Neues Fach"), QStringLiteral("Name"), QStringLiteral("Anlegen"));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);

    // Three spaces make the field non-empty, yet nothing is left of them after trimming.
    QTest::keyClicks(testkit::child<QLineEdit>(dialog, "promptInput"), QStringLiteral("   "));
    QTest::keyClick(testkit::child<QLineEdit>(dialog, "promptInput"), Qt::Key_Return);
    // Lets a queued close or answer run first; otherwise the checks below could pass merely
    // because it had not happened yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(answer.isFinished());
    EXPECT_TRUE(dialog->isEmptyTextShown());
    QLabel* line = testkit::child<QLabel>(dialog, "emptyTextLine");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Bitte einen Namen eingeben."));
    // Style settings may reach a widget's palette only when it is polished, so this is forced
    // before the colour is read.
    line->ensurePolished();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), theme::color::destructive);

    // The line stays while a name is typed; the name is returned trimmed.
    testkit::child<QLineEdit>(dialog, "promptInput")->clear();
    QTest::keyClicks(testkit::child<QLineEdit>(dialog, "promptInput"), QStringLiteral("  Mathe  "));
    // The text is valid by now, but the line remains: typing alone does not take the complaint
    // back.
    EXPECT_TRUE(line->isVisible());
    QTest::keyClick(testkit::child<QLineEdit>(dialog, "promptInput"), Qt::Key_Return);
    EXPECT_EQ(await(answer), std::optional<QString>(QStringLiteral("Mathe")));
}

TEST_F(DialogTest, PromptReturnsTheInitialTextTrimmed)
{
    auto answer = promptText(window.get(), QStringLiteral("Umbenennen"), QStringLiteral("Name"),
        QStringLiteral("Speichern"), QStringLiteral("\t Deutsch  "));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);
    // The field shows the initial text untouched, tab and spaces included. Trimming happens on
    // confirming, which turns "\t Deutsch  " into "Deutsch".
    EXPECT_EQ(testkit::child<QLineEdit>(dialog, "promptInput")->text(), QStringLiteral("\t Deutsch  "));
    QTest::mouseClick(testkit::child<QPushButton>(dialog, "confirmButton"), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::optional<QString>(QStringLiteral("Deutsch")));
}

TEST_F(DialogTest, PromptCancelledGivesNone)
{
    // The initial text would be a valid answer, so nullopt proves that cancelling discards it.
    auto answer = promptText(
        window.get(), QStringLiteral("T"), QStringLiteral("L"), QStringLiteral("OK"), QStringLiteral("Englisch"));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(testkit::child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::nullopt);
}

} // namespace
} // namespace kladdora
