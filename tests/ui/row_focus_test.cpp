// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keyboard goes when rows of a list go away: the same control of
// the next row that stays, else of the previous one, else the fallback.

#include "testkit/await.h"
#include "testkit/widget_helpers.h"
#include "ui/widgets/row_focus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Rows of two buttons, "edit" and "delete", below an "add" button.
struct List {
    // Must stay the first member: `add` is created with this window as its parent, and members are
    // initialised in the order they are declared.
    std::unique_ptr<QWidget> window = testkit::makeWindow();
    QPushButton* add = new QPushButton(QStringLiteral("add"), window.get());
    // Plain pointers in display order; the window owns the rows as their parent.
    QList<QWidget*> rows;

    explicit List(int count)
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(add);
        for (int i = 0; i < count; ++i) {
            auto* row = new QWidget(window.get());
            // The row's index becomes its name, which describe() prints when a check fails.
            row->setObjectName(QString::number(i));
            auto* line = new QHBoxLayout(row);
            for (const char* name : {"edit", "delete"}) {
                auto* button = new QPushButton(QString::fromLatin1(name), row);
                // button() finds the control by this name, not by its caption.
                button->setObjectName(QString::fromLatin1(name));
                line->addWidget(button);
            }
            layout->addWidget(row);
            rows.append(row);
        }
        // Made after the window was shown, so shown by hand.
        for (QWidget* child : window->findChildren<QWidget*>())
            child->show();
        // Without an active window QApplication::focusWidget() stays null and the waits for focus
        // would run out.
        QApplication::setActiveWindow(window.get());
    }
    QWidget* button(int row, const char* name) const
    {
        return rows[row]->findChild<QWidget*>(QString::fromLatin1(name));
    }
};

// Names a widget as row and control, such as "2/delete", for the failure message. The add button
// has no object name, so its part after the slash comes out empty.
std::string describe(QWidget* widget)
{
    if (!widget)
        return "nothing";
    QWidget* row = widget->parentWidget();
    return (row ? row->objectName() : QString()).toStdString() + "/" + widget->objectName().toStdString();
}

TEST(RowFocusTest, TheNextRowElseThePreviousElseTheFallbackTakesTheFocus)
{
    // In the second case rows 1 and 2 of four go while "edit" in row 1 has the focus: row 2 is
    // skipped because it goes too, and "edit" in row 3 takes over. In the third case nothing
    // follows row 2, so the search turns back to row 1.
    const struct {
        const char* name;
        int rows;
        QList<int> gone;
        int focusedRow;
        const char* focused;
        int heirRow; // -1: the fallback
        const char* heir;
    } cases[] = {
        {"next row, same control", 3, {1}, 1, "delete", 2, "delete"},
        {"next row that stays", 4, {1, 2}, 1, "edit", 3, "edit"},
        {"last row: the previous one", 3, {2}, 2, "delete", 1, "delete"},
        {"no row stays: the fallback", 2, {0, 1}, 0, "delete", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List list(c.rows);
        QWidget* focused = list.button(c.focusedRow, c.focused);
        focused->setFocus();
        // The focus has to be inside a going row before the call, otherwise the case would prove
        // nothing.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == focused; }));
        QSet<QWidget*> gone;
        for (int row : c.gone)
            gone.insert(list.rows[row]);

        // Called before the rows are hidden: Qt moves the focus along by itself when the focused
        // widget disappears, and the function could no longer see which row and control had it.
        passFocusFromGoneRows(list.rows, gone, list.add);
        for (QWidget* row : std::as_const(gone))
            row->hide();

        QWidget* heir = c.heirRow < 0 ? list.add : list.button(c.heirRow, c.heir);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == heir; }))
            << describe(QApplication::focusWidget());
    }
}

TEST(RowFocusTest, FocusOutsideTheGoneRowsStaysWhereItIs)
{
    // The focus sits on the add button, outside the rows, so the removal of row 1 must not move
    // it.
    List list(3);
    list.add->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list.add; }));
    passFocusFromGoneRows(list.rows, {list.rows[1]}, list.add);
    list.rows[1]->hide();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list.add; }));
}

} // namespace
} // namespace kladdora
