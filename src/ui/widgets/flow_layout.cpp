// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace kladdora {

// Wraps items greedily into rows at their hinted sizes and aligns each row to one edge. Measuring
// and placing share arrange(), so the height promised by heightForWidth() is the height
// setGeometry() uses for the same width. The layout owns the items handed to addItem(), and
// takeAt() gives that ownership back. Adding, taking or respacing invalidates the layout, so that
// sizes are asked for afresh.
FlowLayout::FlowLayout(QWidget* parent, Qt::Alignment rowAlignment)
    : QLayout(parent)
    , rowAlignment_(rowAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    hSpacing_ = spacing;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    vSpacing_ = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // An index past the end has to give null, because Qt walks a layout by counting up until it
    // gets null.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The rectangle's height can be 0, since rows break by width alone.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : items_) {
        // arrange() gives items their hint rather than their minimum, so the hint counts here,
        // capped by the maximum: minimum 20, hint 100 and maximum 80 make 80.
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint().boundedTo(item->maximumSize())));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything in one row.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++visible;
    }
    // Gaps lie only between visible items: three of 50 pixels with a gap of 8 need 150 + 16 = 166.
    if (visible > 1)
        width += (visible - 1) * hSpacing_;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());

    // Greedy rows: an item goes onto the next row when it no longer fits.
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // In 200 pixels with a gap of 8, widths 90 and 90 share a row (188), and a following 60
        // would make 256, so it wraps. An item wider than the area gets a row to itself.
        if (rows.isEmpty()
            || (!rows.last().items.isEmpty() && rows.last().width + hSpacing_ + hint.width() > area.width()))
            rows.append(Row {});
        Row& row = rows.last();
        if (!row.items.isEmpty())
            row.width += hSpacing_;
        row.items.append(item);
        row.width += hint.width();
        row.height = std::max(row.height, hint.height());
    }

    int y = area.y();
    for (const Row& row : rows) {
        if (apply) {
            // QRect::right() is the last pixel inside, hence the + 1. A row wider than the area
            // would start left of it, which the next line prevents.
            int x = (rowAlignment_ & Qt::AlignRight) ? area.right() + 1 - row.width : area.x();
            x = std::max(x, area.x());
            for (QLayoutItem* item : row.items) {
                const QSize hint = item->sizeHint();
                const int width = std::min(hint.width(), area.width());
                // Items of a lower height sit in the middle of their row.
                item->setGeometry(QRect(x, y + (row.height - hint.height()) / 2, width, hint.height()));
                x += width + hSpacing_;
            }
        }
        y += row.height + vSpacing_;
    }
    // The loop adds a gap after the last row too: two rows of 30 reach 76, and 68 is right.
    if (!rows.isEmpty())
        y -= vSpacing_;
    // `y` started below the top margin, so the difference already includes it.
    return y - rect.y() + m.bottom();
}

} // namespace kladdora
