// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/tab_chain.h"

#include <QWidget>

namespace kladdora {

QList<QWidget*> tabChainOf(QWidget* part)
{
    QList<QWidget*> chain;
    QWidget* w = part;
    do {
        if (w == part || part->isAncestorOf(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != part);
    return chain;
}

QWidget* placeTabChainAfter(QWidget* previous, QWidget* part)
{
    // Qt orders only widgets that take the focus: the chain hangs on the
    // nearest of them at or before `previous`.
    while (previous->focusPolicy() == Qt::NoFocus && !previous->isWindow())
        previous = previous->previousInFocusChain();
    if (previous->focusPolicy() == Qt::NoFocus)
        return previous;
    for (QWidget* w : tabChainOf(part)) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        // Already in place (a compound widget moves with its inner parts).
        if (previous->nextInFocusChain() != w)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    return previous;
}

} // namespace kladdora
