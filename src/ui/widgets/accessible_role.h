// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

class QWidget;

namespace kladdora {

// Gives a plain widget the role assistive technology should announce it
// with (a notice as an alert, a picture as a graphic) instead of Qt's
// anonymous "client". Call it in the widget's constructor: Qt asks once per
// widget and keeps the answer.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace kladdora
