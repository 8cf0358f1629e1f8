// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/overview_cell_frame.h"

#include "ui/theme/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cmath>

namespace kladdora {

void drawOverviewRowLine(QPainter& painter, const QRect& cell)
{
    // QRect::bottom() is top + height - 1, so the line lies inside the cell: one 48 high from y 0
    // has it at y 47.
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), theme::color::border);
}

bool isFocusedOverviewCell(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QAbstractItemView* focusView)
{
    if (option.state & QStyle::State_HasFocus)
        return true;
    // Model indexes are equal only within the same model, so both views must show the same one.
    return focusView && focusView->hasFocus() && focusView->currentIndex() == index;
}

void drawOverviewFocus(QPainter& painter, const QRect& cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::color::focusRing, 1.0));
    painter.setBrush(theme::color::muted);
    // Inside the row line, with half a pixel for the pen.
    painter.drawRoundedRect(
        QRectF(cell).adjusted(3.5, 3.5, -3.5, -4.5), theme::corner::control, theme::corner::control);
    painter.restore();
}

void OverviewTextCache::setFont(const QFont& font)
{
    // QFont's comparison leaves out the resolve mask, so it is compared separately.
    if (font == font_ && font.resolveMask() == font_.resolveMask())
        return;
    font_ = font;
    metrics_ = QFontMetrics(font);
    texts_.clear();
}

void OverviewTextCache::draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
{
    // A bound for the unusual case of many different texts (long lists of
    // names): start over rather than grow.
    constexpr qsizetype kMostTexts = 1024;
    // The width belongs to the key because it decides where a text is cut; height and alignment
    // only affect the position, worked out on each draw.
    const std::pair key(text, rect.width());
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() >= kMostTexts)
            texts_.clear();
        QStaticText laidOut(metrics_.horizontalAdvance(text) <= rect.width()
                ? text
                : metrics_.elidedText(text, Qt::ElideRight, rect.width()));
        // Otherwise QStaticText guesses the format, and a name that looks like markup would be
        // drawn as rich text.
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(painter.transform(), font_);
        it = texts_.insert(key, laidOut);
    }
    const QSizeF size = it->size();
    // Whole pixels, as QPainter::drawText places them.
    const qreal x
        = alignment & Qt::AlignHCenter ? std::round(rect.left() + (rect.width() - size.width()) / 2) : rect.left();
    const qreal y = std::round(rect.top() + (rect.height() - size.height()) / 2);
    // Must be the font given to prepare(), as QStaticText lays the text out again for a different
    // one.
    painter.setFont(font_);
    painter.drawStaticText(QPointF(x, y), *it);
}

} // namespace kladdora
