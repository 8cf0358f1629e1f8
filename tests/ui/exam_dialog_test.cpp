// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/exam_dialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// The tests that ask through askExam() fetch the dialog with openDialog(), act on its fields, and
// read the future last. The comparison of the two modes builds its dialogs directly and does not
// use the window.
class ExamDialogTest : public testing::Test {
protected:
    // Returns the dialog only once it is the active window, because the focus check and the key
    // events rely on that. If it does not appear or does not become active, the result is null and
    // the caller's ASSERT_NE ends the test.
    ExamDialog* openDialog()
    {
        ExamDialog* dialog = nullptr;
        // The condition also stores what it finds, so the pointer is still null after a timeout;
        // that is why the result of waitUntil() can be ignored.
        waitUntil([&] { return (dialog = window->findChild<ExamDialog*>()) != nullptr; });
        if (!dialog)
            return nullptr;
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
    }

    std::unique_ptr<QWidget> window = testkit::makeWindow();
};

TEST_F(ExamDialogTest, NewAndEditDifferInTitleAndConfirmButton)
{
    const struct {
        ExamDialog::Mode mode;
        QString title;
        QString confirm;
    } cases[] = {
        {ExamDialog::Mode::newExam, QStringLiteral("Neue Prüfung"), QStringLiteral("Anlegen")},
        {ExamDialog::Mode::edit, QStringLiteral("Prüfung bearbeiten"), QStringLiteral("Speichern")},
    };
    for (const auto& c : cases) {
        // Lives on the stack without a parent and is never shown, so the width is judged by
        // sizeHint() further down.
        ExamDialog dialog(c.mode, QStringLiteral("3"), QDate(2025, 3, 14));
        EXPECT_EQ(dialog.title(), c.title);
        EXPECT_EQ(child<QPushButton>(&dialog, "confirmButton")->text(), c.confirm);
        EXPECT_EQ(child<QPushButton>(&dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(child<QLineEdit>(&dialog, "examName")->text(), QStringLiteral("3"));
        EXPECT_TRUE(child<QLineEdit>(&dialog, "examName")->placeholderText().isEmpty());
        EXPECT_EQ(child<QDateEdit>(&dialog, "examDate")->date(), QDate(2025, 3, 14));
        // Checks the display format apart from the value: day and month have two digits, so 14
        // March 2025 reads 14.03.2025.
        EXPECT_EQ(child<QDateEdit>(&dialog, "examDate")->text(), QStringLiteral("14.03.2025"));
        EXPECT_LE(dialog.sizeHint().width(), 420);
    }
}

TEST_F(ExamDialogTest, EnterConfirmsTheTrimmedNameAndThePickedDate)
{
    auto answer = askExam(window.get(), ExamDialog::Mode::newExam, QStringLiteral("4"), QDate(2025, 3, 14));
    ExamDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* name = child<QLineEdit>(dialog, "examName");
    EXPECT_EQ(QApplication::focusWidget(), name);
    name->setText(QStringLiteral("  Brüche  "));
    child<QDateEdit>(dialog, "examDate")->setDate(QDate(2025, 4, 2));
    QTest::keyClick(name, Qt::Key_Return);
    // The extra parentheses keep the macro from splitting the braced initializer at its comma.
    EXPECT_EQ(await(answer), (ExamFormResult {QStringLiteral("Brüche"), QDate(2025, 4, 2)}));
}

TEST_F(ExamDialogTest, ABlankNameKeepsTheDialogOpenWithTheError)
{
    auto answer = askExam(window.get(), ExamDialog::Mode::edit, QStringLiteral("Test"), QDate(2025, 3, 14));
    ExamDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* name = child<QLineEdit>(dialog, "examName");
    auto* error = child<QLabel>(dialog, "examNameError");
    EXPECT_FALSE(error->isVisible());
    name->setText(QStringLiteral("   "));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // No event processing comes in between: the error has to be visible as soon as the key event
    // has been handled.
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Bitte einen Namen eingeben."));
    EXPECT_FALSE(answer.isFinished());

    // Cancelling answers nothing.
    child<QPushButton>(dialog, "cancelButton")->click();
    // The dialog was opened with the valid name "Test", yet cancelling gives nullopt and not the
    // old values.
    EXPECT_EQ(await(answer), std::nullopt);
}

} // namespace
} // namespace kladdora
