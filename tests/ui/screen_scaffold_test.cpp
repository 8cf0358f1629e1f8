#include "testkit/widget_helpers.h"
#include "ui/widgets/screen_scaffold.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testing;

class ScreenScaffoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = new ScreenScaffold(QStringLiteral("Klassen"), window.get());
        page->resize(900, 600);
        page->show();
    }

    QPushButton* addButton(const QString& text)
    {
        auto* button = new QPushButton(text);
        page->addAction(button);
        return button;
    }

    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<QWidget> window = makeWindow();
    ScreenScaffold* page = nullptr;
};

TEST_F(ScreenScaffoldTest, TitleAndOptionalSubtitle)
{
    EXPECT_EQ(testing::child<QLabel>(page, "pageTitle")->text(), QStringLiteral("Klassen"));
    EXPECT_EQ(testing::child<QLabel>(page, "pageTitle")->property("textStyle").toString(), QStringLiteral("pageTitle"));
    EXPECT_FALSE(testing::child<QLabel>(page, "pageSubtitle")->isVisible());

    page->setSubtitle(QStringLiteral("Schuljahr 2025/26"));
    EXPECT_TRUE(testing::child<QLabel>(page, "pageSubtitle")->isVisible());
    EXPECT_EQ(testing::child<QLabel>(page, "pageSubtitle")->property("textStyle").toString(), QStringLiteral("muted"));
    settle();
    EXPECT_GT(testing::child<QLabel>(page, "pageSubtitle")->y(), testing::child<QLabel>(page, "pageTitle")->y());

    page->setSubtitle(QString());
    EXPECT_FALSE(testing::child<QLabel>(page, "pageSubtitle")->isVisible());
}

TEST_F(ScreenScaffoldTest, ActionsSitRightAndWrapWhenNarrow)
{
    QList<QPushButton*> buttons;
    for (const char* text : {"Bericht", "Sicherungspunkte", "Umbenennen", "Löschen"})
        buttons << addButton(QString::fromUtf8(text));
    auto* body = new QLabel(QStringLiteral("Inhalt"));
    page->setBody(body);
    settle();

    // One row, the last action at the right edge of the page's content.
    for (QPushButton* button : buttons)
        EXPECT_EQ(button->mapTo(page, QPoint()).y(), buttons.front()->mapTo(page, QPoint()).y());
    const int right = buttons.back()->mapTo(page, QPoint(buttons.back()->width(), 0)).x();
    EXPECT_NEAR(right, page->width() - page->layout()->contentsMargins().right(), 1);
    EXPECT_GT(buttons.front()->mapTo(page, QPoint()).x(),
        testing::child<QLabel>(page, "pageTitle")->mapTo(page, QPoint()).x());

    // The body fills the rest below the header.
    EXPECT_GT(body->mapTo(page, QPoint()).y(), buttons.front()->mapTo(page, QPoint(0, buttons.front()->height())).y());
    EXPECT_GT(body->height(), page->height() / 2);

    // Too narrow for one row: the actions wrap onto further rows and stay inside.
    page->resize(420, 600);
    settle();
    int rows = 0;
    int lastY = -1;
    for (QPushButton* button : buttons) {
        const QRect r(button->mapTo(page, QPoint()), button->size());
        EXPECT_LE(r.right(), page->width()) << button->text().toStdString();
        EXPECT_GE(r.left(), 0);
        if (r.y() != lastY) {
            ++rows;
            lastY = r.y();
        }
    }
    EXPECT_GT(rows, 1);
    EXPECT_GT(body->mapTo(page, QPoint()).y(), buttons.back()->mapTo(page, QPoint(0, buttons.back()->height())).y());
}

TEST_F(ScreenScaffoldTest, ReplacingActionsAndBodyDeletesTheOldOnes)
{
    QPointer<QPushButton> old = addButton(QStringLiteral("Alt"));
    QPointer<QWidget> oldBody = new QLabel(QStringLiteral("alt"));
    page->setBody(oldBody);
    page->setActions({new QPushButton(QStringLiteral("Neu"))});
    page->setBody(new QLabel(QStringLiteral("neu")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldBody.isNull());
    ASSERT_EQ(page->actions().size(), 1);
    EXPECT_EQ(static_cast<QPushButton*>(page->actions().front())->text(), QStringLiteral("Neu"));

    page->setActions({});
    EXPECT_FALSE(testing::child<QWidget>(page, "pageActions")->isVisible());
}

} // namespace
} // namespace kladdora
