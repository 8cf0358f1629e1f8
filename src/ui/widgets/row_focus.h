// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSet>

class QWidget;

namespace kladdora {

// When rows of a list go away (a deletion, a change from elsewhere), the
// keyboard inside one of them moves on to the same control of the next row
// that stays, else of the previous one, else to `fallback` (the list's add
// button). Left to Qt, it would go to the next stop of the whole window
// (after the last row: whatever follows the list) or, with the row
// destroyed, nowhere. Call it before the rows are hidden.
//
// `before`: the rows as they were, top to bottom; `gone`: those that go.
void passFocusFromGoneRows(const QList<QWidget*>& before, const QSet<QWidget*>& gone, QWidget* fallback);

} // namespace kladdora
