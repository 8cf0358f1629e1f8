// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QHelpEvent;
class QWidget;

namespace kladdora {

// For widgets that paint a text themselves and cut it to the room they have:
// the whole text stays reachable as a tool tip, and only where it is cut.

// Sets `text` as the tool tip of `widget` while `font` needs more than
// `width` pixels for it, and no tool tip otherwise. A widget no layout has
// sized yet has none: its width is not final before its first resize event.
void setToolTipWhereCut(QWidget* widget, const QString& text, const QFont& font, int width);

// Answers a tool-tip event of `widget` for a text painted in `rect`: the whole
// text while the pointer is over `rect` and the text is cut, no tool tip
// anywhere else in the widget.
void showToolTipWhereCut(QWidget* widget, const QHelpEvent* event, const QString& text, bool cut, const QRect& rect);

} // namespace kladdora
