// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/widget_helpers.h"
#include "ui/widgets/screen_scaffold.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Checks the page frame that holds a title, an optional subtitle, a set of action buttons and a
// body. Each test gets a fresh page of 900 by 600 inside the window and measures where its parts
// end up, in the page's own coordinates. Qt lays widgets out with a delay, so positions are polled
// with waitUntil() after a change before exact checks follow. The last test covers ownership: the
// page deletes the actions and the body that it replaces.
class ScreenScaffoldTest : public testing::Test {
protected:
    void SetUp() override
    {
        page = new ScreenScaffold(QStringLiteral("Klassen"), window.get());
        page->resize(900, 600);
        page->show();
    }

    // The button is created without a parent; the page takes it over in addAction().
    QPushButton* addButton(const QString& text)
    {
        auto* button = new QPushButton(text);
        page->addAction(button);
        return button;
    }

    // Where `widget` begins and ends in the page, top to bottom.
    int top(const QWidget* widget) const { return widget->mapTo(page, QPoint()).y(); }
    // One pixel past the widget's last row: a widget at y 10 with height 30 ends at 40. A strict
    // top() > bottom() therefore demands a gap of at least one pixel.
    int bottom(const QWidget* widget) const { return widget->mapTo(page, QPoint(0, widget->height())).y(); }

    std::unique_ptr<QWidget> window = makeWindow();
    // Not owned here: the window is its parent and deletes it.
    ScreenScaffold* page = nullptr;
};

TEST_F(ScreenScaffoldTest, TitleAndOptionalSubtitle)
{
    EXPECT_EQ(testkit::child<QLabel>(page, "pageTitle")->text(), QStringLiteral("Klassen"));
    EXPECT_EQ(testkit::child<QLabel>(page, "pageTitle")->property("textStyle").toString(), QStringLiteral("pageTitle"));
    // The subtitle label exists from the start and is merely hidden while it has no text, so it
    // can be looked up before setSubtitle() is called.
    EXPECT_FALSE(testkit::child<QLabel>(page, "pageSubtitle")->isVisible());

    page->setSubtitle(QStringLiteral("Schuljahr 2025/26"));
    EXPECT_TRUE(testkit::child<QLabel>(page, "pageSubtitle")->isVisible());
    EXPECT_EQ(testkit::child<QLabel>(page, "pageSubtitle")->property("textStyle").toString(), QStringLiteral("muted"));
    // Below the title, once the layout has placed it.
    EXPECT_TRUE(waitUntil([&] {
        return testkit::child<QLabel>(page, "pageSubtitle")->y() > testkit::child<QLabel>(page, "pageTitle")->y();
    }));

    page->setSubtitle(QString());
    EXPECT_FALSE(testkit::child<QLabel>(page, "pageSubtitle")->isVisible());
}

TEST_F(ScreenScaffoldTest, ActionsSitRightAndWrapWhenNarrow)
{
    QList<QPushButton*> buttons;
    for (const char* text : {"Bericht", "Sicherungspunkte", "Umbenennen", "Löschen"})
        buttons << addButton(QString::fromUtf8(text));
    auto* body = new QLabel(QStringLiteral("Inhalt"));
    page->setBody(body);
    // One row, the last action at the right edge of the page's content, the
    // body below, once the layout has placed them.
    const auto right = [&] { return buttons.back()->mapTo(page, QPoint(buttons.back()->width(), 0)).x(); };
    // The page's layout margin is taken off, so the buttons are measured against the content edge
    // and not against the page's outer edge.
    const int contentRight = page->width() - page->layout()->contentsMargins().right();
    // Both conditions wait together, because the buttons and the body are placed in the same
    // layout run. One pixel of difference is allowed at the right edge.
    ASSERT_TRUE(waitUntil([&] { return std::abs(right() - contentRight) <= 1 && top(body) > bottom(buttons.front()); }))
        << right();
    for (QPushButton* button : buttons)
        EXPECT_EQ(button->mapTo(page, QPoint()).y(), buttons.front()->mapTo(page, QPoint()).y());
    EXPECT_GT(buttons.front()->mapTo(page, QPoint()).x(),
        testkit::child<QLabel>(page, "pageTitle")->mapTo(page, QPoint()).x());

    // The body fills the rest below the header.
    EXPECT_GT(body->height(), page->height() / 2);

    // Too narrow for one row: the actions wrap onto further rows and stay
    // inside, once the layout has placed them.
    page->resize(420, 600);
    // The last button standing lower than the first is the sign that wrapping has happened; the
    // checks below rely on it.
    ASSERT_TRUE(waitUntil([&] { return top(buttons.back()) > top(buttons.front()); }));
    int rows = 0;
    int lastY = -1;
    for (QPushButton* button : buttons) {
        const QRect r(button->mapTo(page, QPoint()), button->size());
        EXPECT_LE(r.right(), page->width()) << button->text().toStdString();
        EXPECT_GE(r.left(), 0);
        // Counts a new row whenever the height differs from the previous button's, which works
        // because the buttons are visited in layout order. Heights of 40, 40, 80, 80 would give
        // two rows.
        if (r.y() != lastY) {
            ++rows;
            lastY = r.y();
        }
    }
    EXPECT_GT(rows, 1);
    // The header has grown taller, so the body must have moved below the last row and not only
    // below the first.
    EXPECT_TRUE(waitUntil([&] { return top(body) > bottom(buttons.back()); }));
}

TEST_F(ScreenScaffoldTest, ReplacingActionsAndBodyDeletesTheOldOnes)
{
    // QPointers turn null once their widgets are deleted, which is how the test sees that the page
    // cleaned up.
    QPointer<QPushButton> old = addButton(QStringLiteral("Alt"));
    QPointer<QWidget> oldBody = new QLabel(QStringLiteral("alt"));
    page->setBody(oldBody);
    page->setActions({new QPushButton(QStringLiteral("Neu"))});
    page->setBody(new QLabel(QStringLiteral("neu")));
    // Deletions requested with deleteLater() run only when their events are delivered, so they are
    // sent here before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldBody.isNull());
    ASSERT_EQ(page->actions().size(), 1);
    EXPECT_EQ(static_cast<QPushButton*>(page->actions().front())->text(), QStringLiteral("Neu"));

    // An empty list also hides the container, so that it takes no room in the header.
    page->setActions({});
    EXPECT_FALSE(testkit::child<QWidget>(page, "pageActions")->isVisible());
}

} // namespace
} // namespace kladdora
