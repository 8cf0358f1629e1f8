// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "testkit/widget_helpers.h"
#include "ui/widgets/toast.h"

#include <QAccessible>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Checks how notices appear over a window, how they are announced and the ways they go away. The
// fixture supplies the window, and a test reaches its ToastHost either through the free functions
// or through ToastHost::forWidget() when it needs a short lifetime. Going away has two stages:
// isDismissing() turns true first, and the Toast is deleted later from the event loop. Tests that
// follow a notice to its end therefore hold it in a QPointer and wait until that is null.
class ToastTest : public testing::Test {
protected:
    // A fixture object is built anew for each test, so no notice or lifetime setting carries over
    // from one test to the next.
    std::unique_ptr<QWidget> window = makeWindow();
};

TEST_F(ToastTest, StacksNoticesInTheLowerRightCorner)
{
    showToast(window.get(), QStringLiteral("Gespeichert"));
    showToast(window.get(), QStringLiteral("Fehler: kaputt"), true);
    ToastHost* host = ToastHost::find(window.get());
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->parentWidget(), window.get());
    const auto shown = host->toasts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0)->text(), QStringLiteral("Gespeichert"));
    EXPECT_FALSE(shown.at(0)->isError());
    EXPECT_EQ(shown.at(1)->text(), QStringLiteral("Fehler: kaputt"));
    EXPECT_TRUE(shown.at(1)->isError());

    // Newest below, all inside the window near its lower right corner.
    EXPECT_TRUE(host->isVisible());
    // y grows downwards, so the smaller y belongs to the older notice above.
    EXPECT_LT(shown.at(0)->y(), shown.at(1)->y());
    const QRect area = host->geometry();
    EXPECT_TRUE(window->rect().contains(area));
    EXPECT_GT(area.left(), window->width() / 2);
    EXPECT_GT(area.bottom(), window->height() - 40);

    // Resizing the window keeps them in the corner.
    window->resize(700, 500);
    // The geometry is read straight after resize(), with no processEvents() between, so the host
    // has to move while the resize is handled. At a height of 500 its bottom must lie beyond 460.
    EXPECT_TRUE(window->rect().contains(host->geometry()));
    EXPECT_GT(host->geometry().bottom(), window->height() - 40);
}

// A screen reader hears a notice as an alert with its text. (The alert
// event itself reaches only a platform bridge: the offscreen platform has
// none, so the test reads what the bridge would be given.)
TEST_F(ToastTest, ANoticeIsExposedAsAnAlertWithItsText)
{
    Toast* toast = showToast(window.get(), QStringLiteral("Fehler: Die Festplatte ist voll."), true);
    ASSERT_NE(toast, nullptr);
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(toast);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name), QStringLiteral("Fehler: Die Festplatte ist voll."));
}

TEST_F(ToastTest, ANoticeFadesAndGoesAway)
{
    ToastHost* host = ToastHost::forWidget(window.get());
    // The lifetime is set before the notice is shown, so that the notice starts with it.
    host->setLifetime(20);
    QPointer<Toast> toast = host->showToast(QStringLiteral("Gleich weg"), false);
    ASSERT_TRUE(toast);
    EXPECT_FALSE(toast->isDismissing());
    // The poll tests the pointer first, as the notice may be deleted between two turns of the
    // event loop.
    EXPECT_TRUE(waitUntil([&] { return toast && toast->isDismissing(); }));
    EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }));
    EXPECT_TRUE(host->toasts().isEmpty());
    // With its last notice gone the host hides too, so no empty overlay stays on the window.
    EXPECT_FALSE(host->isVisible());
}

TEST_F(ToastTest, AnErrorStaysUntilClosed)
{
    ToastHost* host = ToastHost::forWidget(window.get());
    host->setLifetime(1);
    QPointer<Toast> success = host->showToast(QStringLiteral("Gespeichert"), false);
    QPointer<Toast> error = host->showToast(QStringLiteral("Die Festplatte ist voll."), true);
    // The success notice serves as the clock: once it has gone, the shared lifetime has run out,
    // so an error that is still there has no timeout.
    EXPECT_TRUE(waitUntil([&] { return success.isNull(); }));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isDismissing());

    auto* close = child<QPushButton>(error.data(), "toastClose");
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Meldung schließen"));
    close->click();
    EXPECT_TRUE(waitUntil([&] { return error.isNull(); }));
}

TEST_F(ToastTest, AnActionRunsOnceAndItsCaptureGoesWithTheNotice)
{
    int runs = 0;
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    QPointer<Toast> toast = showToastWithAction(
        window.get(), QStringLiteral("Gelöscht"), QStringLiteral("Rückgängig"), [&runs, captured] { ++runs; });
    // Dropping the test's own reference leaves the callback as the only owner, so the weak pointer
    // tells when the callback itself is released.
    captured.reset();
    ASSERT_TRUE(toast);
    auto* action = child<QPushButton>(toast.data(), "toastAction");
    EXPECT_EQ(action->text(), QStringLiteral("Rückgängig"));
    action->click();
    action->click();
    // A second click and a direct call both come after the first run; neither may raise the count
    // above 1.
    toast->triggerAction();
    EXPECT_EQ(runs, 1);
    // This is checked before the wait for deletion: the callback is released once it has run, not
    // only with the widget.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }));

    // Not pressed: the capture is released when the notice times out.
    auto second = std::make_shared<int>(8);
    std::weak_ptr<int> secondWatch = second;
    QPointer<Toast> timed = showToastWithAction(
        window.get(), QStringLiteral("Gelöscht"), QStringLiteral("Rückgängig"), [second] {}, 20);
    second.reset();
    // Until the timeout the notice must keep the capture alive, or pressing the button would have
    // nothing to run.
    EXPECT_FALSE(secondWatch.expired());
    EXPECT_TRUE(waitUntil([&] { return timed.isNull(); }));
    EXPECT_TRUE(secondWatch.expired());
    EXPECT_EQ(runs, 1);
}

TEST_F(ToastTest, AClickDismisses)
{
    showToast(window.get(), QStringLiteral("Weg damit"));
    // value(0) gives a null pointer for an empty list, which the assertion then reports.
    QPointer<Toast> toast = toasts(window.get()).value(0);
    ASSERT_TRUE(toast);
    QTest::mouseClick(toast, Qt::LeftButton);
    EXPECT_TRUE(toast->isDismissing());
    EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }));
}

TEST_F(ToastTest, OnlyTheNewestFewStay)
{
    for (int i = 0; i < ToastHost::kMaxToasts + 2; ++i)
        showToast(window.get(), QString::number(i));
    int staying = 0;
    const auto shown = toasts(window.get());
    for (Toast* toast : shown)
        staying += toast->isDismissing() ? 0 : 1;
    // Notices over the limit fade out and are still listed meanwhile, so only those not dismissing
    // are counted. The two oldest make room, which is why the front is dismissing and the back is
    // not.
    EXPECT_EQ(staying, ToastHost::kMaxToasts);
    EXPECT_TRUE(shown.front()->isDismissing());
    EXPECT_FALSE(shown.back()->isDismissing());
}

TEST_F(ToastTest, FromADialogTheNoticeGoesToTheMainWindow)
{
    auto* dialog = new QDialog(window.get());
    dialog->show();
    auto* inner = new QWidget(dialog);
    showToast(inner, QStringLiteral("Aus dem Dialog"));
    EXPECT_EQ(ToastHost::hostWindow(inner), window.get());
    // The notice must outlive the dialog it was shown from, so it cannot be a child of the dialog.
    delete dialog;
    EXPECT_EQ(toastTexts(window.get()), QStringList {QStringLiteral("Aus dem Dialog")});
    // Without a widget there is no window to show on; the call only has to return.
    showToast(nullptr, QStringLiteral("ignored"));
}

} // namespace
} // namespace kladdora
