// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/busy_focus.h"

namespace kladdora {

// Moves the keyboard focus aside before disabling controls and restores it after enabling them,
// which works only if both calls go through the same object, since it remembers the waiting
// widget.
void BusyFocus::setEnabled(const QList<QWidget*>& controls, bool enabled, QWidget* holder)
{
    if (!enabled && holder && holder->isVisible()) {
        for (QWidget* control : controls) {
            // The window's focus widget, also while a dialog above it has
            // the keyboard.
            QWidget* focus = control->window()->focusWidget();
            // The focus may sit on a child of the control, and that inner widget is the one
            // remembered.
            if (control->isEnabled() && focus && (focus == control || control->isAncestorOf(focus))) {
                waiting_ = focus;
                holder->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    for (QWidget* control : controls)
        control->setEnabled(enabled);
    if (enabled && waiting_) {
        if (holder && holder->window()->focusWidget() == holder && waiting_->isVisible() && waiting_->isEnabled())
            waiting_->setFocus(Qt::OtherFocusReason);
        waiting_ = nullptr;
    }
}

} // namespace kladdora
