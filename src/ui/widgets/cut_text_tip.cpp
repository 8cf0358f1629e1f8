// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/cut_text_tip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace kladdora {

// Two stateless helpers for self-painted text: one stores the tip on the widget ahead of time, the
// other answers a single help event with a `cut` flag its caller has worked out.
void setToolTipWhereCut(QWidget* widget, const QString& text, const QFont& font, int width)
{
    const bool cut = widget->testAttribute(Qt::WA_Resized) && QFontMetrics(font).horizontalAdvance(text) > width;
    widget->setToolTip(cut ? text : QString());
}

void showToolTipWhereCut(QWidget* widget, const QHelpEvent* event, const QString& text, bool cut, const QRect& rect)
{
    // `rect` is in widget coordinates like pos(); showText also gets it so that the tip goes once
    // the pointer leaves it.
    if (cut && rect.contains(event->pos()))
        QToolTip::showText(event->globalPos(), text, widget, rect);
    else
        QToolTip::hideText();
}

} // namespace kladdora
