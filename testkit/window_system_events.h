// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Events as the window system delivers them. Qt treats those differently
// from events the program sends itself: a wheel turn that a widget ignores
// travels on to its parents (a scroll area scrolls), and the wheel gives the
// focus to widgets that take it from the wheel. QCoreApplication::sendEvent
// marks every event as sent by the program, so tests that are about these
// differences go through here.

class QEvent;
class QObject;
class QWidget;

namespace kladdora::testkit {

// Delivers `event` to `receiver` as coming from the window system.
bool sendFromWindowSystem(QObject* receiver, QEvent* event);

// One notch of the mouse wheel over the middle of `widget`: `angle` +120
// turns it away from the user (scrolls up), -120 towards the user.
void turnWheel(QWidget* widget, int angle);

} // namespace kladdora::testkit
