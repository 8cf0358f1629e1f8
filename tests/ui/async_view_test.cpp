// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/widget_helpers.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Returns a label without a parent; the builders below hand it to the view as the data widget.
QWidget* labelFor(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("dataLabel"));
    return label;
}

// Members are destroyed in reverse order: `value` first, then `window` together with its child
// `view`. The view can thus still be watching when its source goes away.
class AsyncViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view = new AsyncView(window.get());
        // A fixed size gives the centring check room: the bar's middle is expected near 400, 300.
        view->resize(800, 600);
        view->show();
    }

    // Gives an empty string both when there is no content and when the content isn't a label, so a
    // test that must tell these apart checks content() as well.
    QString shownText() const
    {
        auto* label = qobject_cast<QLabel*>(view->content());
        return label ? label->text() : QString();
    }

    // Watches `value` with a builder that takes the current widget and
    // updates a label in place; `currents` collects the widgets it is given.
    void watchUpdatingInPlace(QList<QWidget*>& currents)
    {
        // Returning the widget it was given tells the view to keep it; returning a new label
        // replaces it. `currents` is held by reference and must outlive the watch's last update.
        view->watch(&value, [&currents](const QString& text, QWidget* current) -> QWidget* {
            currents << current;
            if (auto* label = qobject_cast<QLabel*>(current)) {
                label->setText(text);
                return label;
            }
            return labelFor(text);
        });
    }

    std::unique_ptr<QWidget> window = makeWindow();
    AsyncView* view = nullptr;
    ManualValue<QString> value;
};

TEST_F(AsyncViewTest, FollowsLoadingErrorAndData)
{
    // Counts builder runs, to show that data states build and that loading and error states don't.
    int built = 0;
    view->watch(&value, [&](const QString& text) {
        ++built;
        return labelFor(text);
    });

    // Loading: a centred, indeterminate bar 160 px wide.
    EXPECT_EQ(view->state(), AsyncView::State::loading);
    auto* bar = view->findChild<QProgressBar*>(QStringLiteral("loadingBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), 160);
    // With the minimum also at 0, a maximum of 0 makes QProgressBar show a busy indicator instead
    // of a percentage.
    EXPECT_EQ(bar->maximum(), 0);
    // The bar's centre is mapped into the view's coordinates, since its own position is relative
    // to its direct parent. Two pixels of tolerance absorb rounding.
    const QPoint centre = bar->mapTo(view, bar->rect().center());
    EXPECT_NEAR(centre.x(), view->width() / 2, 2);
    EXPECT_NEAR(centre.y(), view->height() / 2, 2);
    EXPECT_EQ(view->content(), nullptr);

    value.set(AsyncValue<QString>::data(QStringLiteral("5a")));
    EXPECT_EQ(view->state(), AsyncView::State::data);
    EXPECT_EQ(shownText(), QStringLiteral("5a"));
    EXPECT_TRUE(view->content()->isVisible());
    EXPECT_EQ(built, 1);

    // The error carries a technical message, yet the view must show the general German sentence
    // checked below and drop the data widget.
    value.set(AsyncValue<QString>::error(nullptr, QStringLiteral("Database is not open")));
    EXPECT_EQ(view->state(), AsyncView::State::error);
    EXPECT_EQ(view->content(), nullptr);
    const QString sentence = QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen.");
    EXPECT_EQ(view->errorText(), sentence);
    auto* error = view->findChild<QLabel*>(QStringLiteral("errorText"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), sentence);
    // Masked, because the alignment may carry a vertical flag besides the horizontal one.
    EXPECT_EQ(error->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // New data after the error: the builder runs again.
    value.set(AsyncValue<QString>::data(QStringLiteral("5b")));
    EXPECT_EQ(shownText(), QStringLiteral("5b"));
    EXPECT_EQ(built, 2);

    value.set(AsyncValue<QString>::loading());
    EXPECT_EQ(view->state(), AsyncView::State::loading);
    EXPECT_EQ(view->content(), nullptr);
}

TEST_F(AsyncViewTest, ABuilderOfTheValueAloneReplacesTheDataWidget)
{
    // The source already holds data when the watch begins, so content() is set as soon as watch()
    // returns.
    value.set(AsyncValue<QString>::data(QStringLiteral("a")));
    view->watch(&value, [](const QString& text) { return labelFor(text); });
    QPointer<QWidget> first = view->content();
    value.set(AsyncValue<QString>::data(QStringLiteral("b")));
    EXPECT_NE(view->content(), first.data());
    // No event loop runs here, so deferred deletions are carried out by hand. The QPointer then
    // turns null, which shows that the replaced label was really freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(AsyncViewTest, ABuilderThatTakesTheCurrentWidgetUpdatesItInPlace)
{
    value.set(AsyncValue<QString>::data(QStringLiteral("b")));
    view->watch(&value, [](const QString& text) { return labelFor(text); });
    QList<QWidget*> currents;
    // Watching the same source again calls the new builder at once with the label the first
    // builder made. It sets "b" on it and returns it, so that label stays.
    watchUpdatingInPlace(currents);
    QPointer<QWidget> kept = view->content();
    ASSERT_TRUE(kept);
    value.set(AsyncValue<QString>::data(QStringLiteral("c")));
    // Had the view scheduled the kept label for deletion, this would destroy it and `kept` would
    // be null in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->content(), kept.data());
    EXPECT_EQ(shownText(), QStringLiteral("c"));
    // Two calls: one when the watch began with "b", one for "c".
    ASSERT_EQ(currents.size(), 2);
    EXPECT_NE(currents.at(0), nullptr); // the previous builder's widget
    EXPECT_EQ(currents.at(1), kept.data());
}

TEST_F(AsyncViewTest, AfterALoadingStateTheBuilderStartsFromScratch)
{
    value.set(AsyncValue<QString>::data(QStringLiteral("b")));
    QList<QWidget*> currents;
    watchUpdatingInPlace(currents);
    // The builder runs for "b", "c" and "d". Loading removes the label between the last two, so
    // the call for "d" must get null rather than a stale widget.
    value.set(AsyncValue<QString>::data(QStringLiteral("c")));
    value.set(AsyncValue<QString>::loading());
    value.set(AsyncValue<QString>::data(QStringLiteral("d")));
    EXPECT_EQ(currents.last(), nullptr);
}

TEST_F(AsyncViewTest, WatchingAnotherSourceDropsTheFirst)
{
    ManualValue<QString> other;
    view->watch(&value, [](const QString& text) { return labelFor(text); });
    view->watch(&other, [](const QString& text) { return labelFor(text); });
    other.set(AsyncValue<QString>::data(QStringLiteral("other")));
    // The first source changes last, so a watch left over from it would overwrite "other".
    value.set(AsyncValue<QString>::data(QStringLiteral("first")));
    EXPECT_EQ(shownText(), QStringLiteral("other"));

    // Unwatching cuts the connection but leaves the last content on show.
    view->unwatch();
    other.set(AsyncValue<QString>::data(QStringLiteral("later")));
    EXPECT_EQ(shownText(), QStringLiteral("other"));
}

TEST_F(AsyncViewTest, ShowsAPlainValueOnce)
{
    view->setValue(AsyncValue<int>::data(7), [](int n) { return labelFor(QString::number(n)); });
    EXPECT_EQ(shownText(), QStringLiteral("7"));
    // A builder may return null: the state is still data, and the view puts a widget of its own in
    // place instead of leaving content() null.
    view->setValue(AsyncValue<int>::data(8), [](int) -> QWidget* { return nullptr; });
    EXPECT_EQ(view->state(), AsyncView::State::data);
    ASSERT_NE(view->content(), nullptr); // an empty area
    EXPECT_EQ(shownText(), QString());
}

} // namespace
} // namespace kladdora
