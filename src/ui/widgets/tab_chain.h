// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QWidget;

namespace kladdora {

// Qt puts a widget into its window's Tab chain when it gets its parent, so
// parts made later (rows that arrive with data) land at the window's end,
// away from where they stand. These helpers move such a part's chain, in its
// own order, to where it belongs.

// `part` and its descendants that are in the window's Tab chain, in chain order.
QList<QWidget*> tabChainOf(QWidget* part);

// Moves the focusable widgets of `part`, in their order, to directly after
// `previous` (or, when that takes no focus, the nearest widget before it
// that does); answers the last widget moved, or that anchor.
QWidget* placeTabChainAfter(QWidget* previous, QWidget* part);

} // namespace kladdora
