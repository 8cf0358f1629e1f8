// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader and a keyboard user meet, checked on a real window.
//
// The audit walks Qt's accessibility tree of a window and of every dialog
// open over it, as an assistive technology reads it, and reports:
//   - an operable element (button, check box, input, selection, tab, link,
//     item of a list or table, anything that shows a pointing hand) that is
//     visible and enabled but has no name;
//   - two operable elements of one window with the same role and name: a
//     listener cannot tell "Bearbeiten" of one row from that of the next;
//   - an operable element the keyboard cannot reach;
//   - a Tab order that jumps against reading order (top to bottom, left to
//     right, where side-by-side regions are read one after the other), or a
//     control that keeps Tab for itself so the focus cannot leave it.
// Each finding is one readable line that names the window and the element
// by its path of object names.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kladdora::testkit {

// An exception to one rule, for one element (and everything inside it) found
// by its object name and, if `name` is given, only where its accessible name
// contains that text. `reason` says why the rule does not apply there.
struct AuditAllowance {
    enum class Rule { unnamed, duplicate, unreachable, readingOrder, trap };
    Rule rule;
    QString objectName;
    QString reason;
    QString name = {};
};

// The findings for `window` and the visible dialogs that belong to it; empty
// when all is well.
QStringList auditAccessibility(QWidget* window, const QList<AuditAllowance>& allowed = {});

} // namespace kladdora::testkit
