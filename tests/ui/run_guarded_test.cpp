// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "data/futures.h"
#include "testkit/await.h"
#include "testkit/log_capture.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/error_text.h"
#include "ui/framework/run_guarded.h"
#include "ui/widgets/toast.h"

#include <QDialog>
#include <QPointer>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Exercises runGuarded(), which starts an operation, waits for its future and turns the outcome
// into a plain result plus an optional notice on the window. Operations without a value yield a
// bool, those with one an optional that is empty on failure. The tests feed it futures that
// succeed, fail, are cancelled or finish only after the screen is gone, as well as an action that
// throws before it returns a future. After awaiting the result they read the toasts on the
// fixture's window.
class RunGuardedTest : public testing::Test {
protected:
    std::unique_ptr<QWidget> window = makeWindow();
};

TEST_F(RunGuardedTest, SuccessWithoutMessageShowsNothing)
{
    bool ran = false;
    const bool ok = await(runGuarded(window.get(), [&] {
        ran = true;
        return QtFuture::makeReadyFuture();
    }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ok);
    // Lets anything still queued run first, so a late toast would be there to be noticed by the
    // next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toastTexts(window.get()).isEmpty());
}

TEST_F(RunGuardedTest, SuccessShowsItsMessageAndPassesTheValueOn)
{
    // The operation runs on another thread, like a database write.
    const std::optional<int> id = await(runGuarded(
        window.get(), [] { return QtConcurrent::run([] { return 42; }); }, QStringLiteral("Klasse angelegt")));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, 42);
    const auto shown = toasts(window.get());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->text(), QStringLiteral("Klasse angelegt"));
    EXPECT_FALSE(shown.front()->isError());
}

TEST_F(RunGuardedTest, FailureBecomesAnErrorNotice)
{
    // The teacher reads the German sentence; the English text goes to the log.
    LogCapture log;
    const bool ok = await(runGuarded(
        window.get(), [] { return failedFuture<void>(std::make_exception_ptr(StateError("Database is not open"))); },
        QStringLiteral("Gespeichert")));
    EXPECT_FALSE(ok);
    // Exactly one notice, and it is the error: the success message "Gespeichert" that was passed
    // along must not show up beside it.
    const auto shown = toasts(window.get());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->text(),
        QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen."));
    EXPECT_TRUE(shown.front()->isError());
    EXPECT_TRUE(log.linesOf(QStringLiteral("kladdora.errors")).join(QString()).contains("Database is not open"))
        << log.text().toStdString();
}

TEST_F(RunGuardedTest, FailureOfAValueOperationGivesNone)
{
    // The exception's own English text stays out of the notice; an exception without a special
    // kind gets the general sentence of ErrorKind::other.
    const std::optional<QString> name = await(runGuarded(window.get(), [] {
        return QtConcurrent::run([]() -> QString { throw std::invalid_argument("The last preset cannot be deleted"); });
    }));
    EXPECT_FALSE(name.has_value());
    EXPECT_EQ(toastTexts(window.get()), QStringList {errorSentence(ErrorKind::other)});
}

TEST_F(RunGuardedTest, AnActionThatThrowsAtOnceIsAFailureToo)
{
    // Here the exception leaves the action itself, so no future ever exists. The caller still gets
    // an ordinary false and needs no try block of its own.
    const bool ok = await(runGuarded(window.get(), []() -> QFuture<void> { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(toastTexts(window.get()), QStringList {errorSentence(ErrorKind::other)});
}

TEST_F(RunGuardedTest, NoNoticeWhenTheScreenIsGone)
{
    QPointer<QWidget> screen = new QWidget(window.get());
    // The test holds both promises, so it can decide that the operations finish only after their
    // screen has been deleted.
    QPromise<void> failing;
    QPromise<void> succeeding;
    failing.start();
    succeeding.start();
    auto failed = runGuarded(screen.data(), [&] { return failing.future(); });
    auto succeeded = runGuarded(
        screen.data(), [&] { return succeeding.future(); }, QStringLiteral("Gespeichert"));
    // Both operations are still running at this point, so runGuarded() has to notice later that
    // its widget is gone instead of using the old pointer.
    delete screen.data();

    // The exception has to be stored before finish(); a finished promise takes no further outcome.
    failing.setException(std::make_exception_ptr(std::runtime_error("late")));
    failing.finish();
    succeeding.finish();
    // The results still arrive.
    EXPECT_FALSE(await(failed));
    EXPECT_TRUE(await(succeeded));
    // Neither the error sentence nor the success message may appear, not even on the window that
    // contained the screen.
    EXPECT_TRUE(toastTexts(window.get()).isEmpty());
}

TEST_F(RunGuardedTest, ACancelledOperationCountsAsFailed)
{
    QFuture<int> cancelled;
    {
        QPromise<int> promise;
        cancelled = promise.future();
        promise.start();
        // Destroyed unfinished: cancelled without a result.
    }
    // The future is already cancelled when runGuarded() receives it. It holds no value and no
    // exception, so reading a result from it without a check would not work.
    const auto value = await(runGuarded(window.get(), [&] { return cancelled; }));
    EXPECT_FALSE(value.has_value());
    ASSERT_EQ(toasts(window.get()).size(), 1);
    EXPECT_TRUE(toasts(window.get()).front()->isError());
    // Cancelling has its own sentence, distinct from the general failure text.
    EXPECT_EQ(toasts(window.get()).front()->text(), QStringLiteral("Der Vorgang wurde abgebrochen."));
}

// QtConcurrent wraps what a worker throws; the notice names the wrapped
// failure.
TEST_F(RunGuardedTest, AFailureOnAWorkerKeepsItsKind)
{
    EXPECT_FALSE(await(runGuarded(window.get(), [] {
        // The row kind decides the German sentence: Row::exam yields the one about the exam, while
        // the id in the English text does not reach the notice.
        return QtConcurrent::run([] { throw RowMissingError(RowMissingError::Row::exam, "No exam with id 4"); });
    })));
    EXPECT_EQ(toastTexts(window.get()), QStringList {QStringLiteral("Die Prüfung ist nicht mehr vorhanden.")});
}

// Notices from inside a dialog land on the main window, so they stay when
// the dialog closes.
TEST_F(RunGuardedTest, NoticesFromADialogAppearOnTheMainWindow)
{
    auto* dialog = new QDialog(window.get());
    dialog->show();
    // A widget inside the dialog, as a form field would be: the notice has to find its way up past
    // the dialog to the main window.
    auto* field = new QWidget(dialog);
    EXPECT_FALSE(await(
        runGuarded(field, [] { return failedFuture<void>(std::make_exception_ptr(std::runtime_error("nope"))); })));
    EXPECT_EQ(ToastHost::find(dialog), ToastHost::find(window.get()));
    // Deleted before the toasts are read, so a notice that belonged to the dialog would be gone by
    // the next line.
    delete dialog;
    EXPECT_EQ(toastTexts(window.get()), QStringList {errorSentence(ErrorKind::other)});
}

} // namespace
} // namespace kladdora
