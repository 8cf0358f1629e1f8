// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/row_focus.h"

#include <QWidget>

namespace kladdora {
namespace {

// Hands the keyboard focus from a disappearing row to a staying one. The row holding the focus is
// found first, then the others are tried by nearness, below before above, and the first with a
// usable control gets it. Rows must still be visible at that point, as hidden controls are not
// accepted as targets.
bool takesTab(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The control of `row` named like `like`, else the row's first focus stop.
QWidget* counterpart(QWidget* row, const QWidget* like)
{
    if (!like->objectName().isEmpty()) {
        for (QWidget* candidate : row->findChildren<QWidget*>(like->objectName())) {
            if (takesTab(candidate))
                return candidate;
        }
    }
    // The focus chain is a ring through the whole window, so stops outside the row are skipped and
    // the walk ends back at `row`.
    for (QWidget* w = row->nextInFocusChain(); w && w != row; w = w->nextInFocusChain()) {
        if (row->isAncestorOf(w) && takesTab(w))
            return w;
    }
    return nullptr;
}

} // namespace

void passFocusFromGoneRows(const QList<QWidget*>& before, const QSet<QWidget*>& gone, QWidget* fallback)
{
    qsizetype at = -1;
    QWidget* focus = nullptr;
    for (qsizetype i = 0; i < before.size() && at < 0; ++i) {
        QWidget* row = before[i];
        QWidget* inRow = row->window()->focusWidget();
        if (gone.contains(row) && inRow && (inRow == row || row->isAncestorOf(inRow))) {
            at = i;
            focus = inRow;
        }
    }
    // The focus is in none of the leaving rows, so it stays where it is.
    if (at < 0)
        return;
    QList<QWidget*> heirs;
    // With rows A to E and the focus in C, the order tried is D, E, B, A.
    for (qsizetype i = at + 1; i < before.size(); ++i)
        heirs.append(before[i]);
    for (qsizetype i = at - 1; i >= 0; --i)
        heirs.append(before[i]);
    for (QWidget* row : std::as_const(heirs)) {
        if (gone.contains(row))
            continue;
        if (QWidget* target = counterpart(row, focus)) {
            target->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (fallback && fallback->isVisible() && fallback->isEnabled())
        fallback->setFocus(Qt::OtherFocusReason);
}

} // namespace kladdora
