// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <utility>

class QAbstractItemView;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace kladdora {

// What every cell of the class overview draws around its content, so that
// the name cells and the grade cells line up as one table.

// The line between rows, along the cell's bottom edge.
void drawOverviewRowLine(QPainter& painter, const QRect& cell);

// Whether the cell is the current cell of a table that has the keyboard
// focus: the view says so in the option, or, for a view laid over another
// one that owns the focus (a frozen column), `focusView` does.
bool isFocusedOverviewCell(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QAbstractItemView* focusView = nullptr);

// The mark of the focused cell: a muted, rounded field with the focus ring.
void drawOverviewFocus(QPainter& painter, const QRect& cell);

// Texts in one font, laid out once and kept between paints. The overview
// shows the same few grades, averages and names over and over, and laying
// out text is most of what a paint of it costs otherwise.
class OverviewTextCache {
public:
    // The font the texts are drawn in; another one drops what was kept.
    void setFont(const QFont& font);
    const QFont& font() const { return font_; }
    const QFontMetrics& metrics() const { return metrics_; }

    // Draws `text` into `rect` with the alignment (horizontally left or
    // centred, vertically centred), cut with an ellipsis when it is too
    // wide. Sets the painter's font; the pen is the caller's.
    void draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text);

private:
    QFont font_;
    QFontMetrics metrics_ {QFont()};
    // By text and the width it had to fit.
    QHash<std::pair<QString, int>, QStaticText> texts_;
};

} // namespace kladdora
