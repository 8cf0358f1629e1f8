// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/widget_helpers.h"
#include "ui/widgets/commit_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

class CommitFieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        elsewhere = new QLineEdit(window.get());
        elsewhere->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A field in the window that records what it hands over.
    CommitField* makeField(const QString& value, const QString& suffix = {})
    {
        auto* field = new CommitField(value, suffix, window.get());
        QObject::connect(
            field, &CommitField::committed, window.get(), [this](const QString& text) { commits << text; });
        field->move(0, 60);
        field->show();
        return field;
    }

    // Types over the field's text, as after clicking into it.
    static void type(CommitField* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    static void enter(CommitField* field) { QTest::keyClick(field, Qt::Key_Return); }
    void leave() { elsewhere->setFocus(Qt::MouseFocusReason); }

    std::unique_ptr<QWidget> window = testkit::makeWindow();
    QLineEdit* elsewhere = nullptr;
    QStringList commits;
};

TEST_F(CommitFieldTest, EnterAndLeavingHandOverOnlyAChangedText)
{
    enum class Done { enter, leave };
    const struct {
        QString typed;
        Done done;
        QStringList handedOver;
    } cases[] = {
        {QStringLiteral("20"), Done::enter, {}},
        {QStringLiteral("20"), Done::leave, {}},
        {QStringLiteral(" 20 "), Done::enter, {}},
        {QStringLiteral("30"), Done::enter, {QStringLiteral("30")}},
        // The text goes out as typed, blanks and all.
        {QStringLiteral(" 30 "), Done::leave, {QStringLiteral(" 30 ")}},
        {QStringLiteral("20,0"), Done::leave, {QStringLiteral("20,0")}},
        {QString(), Done::leave, {QString()}},
    };
    for (const auto& c : cases) {
        commits.clear();
        auto* field = makeField(QStringLiteral("20"));
        type(field, c.typed);
        if (c.done == Done::enter)
            enter(field);
        else
            leave();
        EXPECT_EQ(commits, c.handedOver) << qPrintable(c.typed);
        // The typed text stays until a new value comes.
        EXPECT_EQ(field->text(), c.typed);
        EXPECT_EQ(field->value(), QStringLiteral("20"));
        delete field;
    }
}

TEST_F(CommitFieldTest, LeavingAfterEnterDoesNotHandTheSameTextOverAgain)
{
    auto* field = makeField(QStringLiteral("20"));
    type(field, QStringLiteral("abc"));
    enter(field);
    leave();
    EXPECT_EQ(commits, QStringList {QStringLiteral("abc")});

    // Coming back without typing and leaving again: still nothing new.
    field->setFocus(Qt::TabFocusReason);
    leave();
    EXPECT_EQ(commits, QStringList {QStringLiteral("abc")});

    // Enter asks again (a retry), and typing makes a new text.
    field->setFocus(Qt::MouseFocusReason);
    enter(field);
    type(field, QStringLiteral("30"));
    leave();
    EXPECT_EQ(commits, (QStringList {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("30")}));
}

TEST_F(CommitFieldTest, ANewValueReplacesTheTextUnlessTheTeacherIsTyping)
{
    // Not focused: replaced, also after typing there.
    auto* field = makeField(QStringLiteral("20"));
    type(field, QStringLiteral("abc"));
    leave();
    field->setValue(QStringLiteral("25"));
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    EXPECT_EQ(field->value(), QStringLiteral("25"));

    // Focused with typed text: the text stays, and Enter hands it over
    // against the new value.
    commits.clear();
    type(field, QStringLiteral("3"));
    field->setValue(QStringLiteral("26"));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    EXPECT_EQ(field->value(), QStringLiteral("26"));
    enter(field);
    EXPECT_EQ(commits, QStringList {QStringLiteral("3")});

    // Focused but untouched (tabbed into while a write elsewhere was on its
    // way): the new value shows, selection cleared, and leaving writes
    // nothing back.
    commits.clear();
    leave();
    field->setValue(QStringLiteral("27"));
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    field->setValue(QStringLiteral("28"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("28"));
    EXPECT_FALSE(field->hasSelectedText());
    leave();
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CommitFieldTest, TextIsRightAlignedWithRoomForTheSuffix)
{
    auto* plain = makeField(QStringLiteral("20"));
    auto* withSuffix = makeField(QStringLiteral("92,5"), QStringLiteral("%"));
    EXPECT_TRUE(plain->alignment() & Qt::AlignRight);
    EXPECT_TRUE(withSuffix->alignment() & Qt::AlignRight);
    EXPECT_EQ(plain->textMargins().right(), 0);
    EXPECT_EQ(withSuffix->suffix(), QStringLiteral("%"));
    EXPECT_GT(withSuffix->textMargins().right(), withSuffix->fontMetrics().horizontalAdvance(QStringLiteral("%")));
}

} // namespace
} // namespace kladdora
