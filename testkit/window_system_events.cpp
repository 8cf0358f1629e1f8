// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/window_system_events.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

// Qt's own door for events of the window system, which QCoreApplication
// declares as its friend; Qt itself does not export it.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace kladdora::testkit {

bool sendFromWindowSystem(QObject* receiver, QEvent* event)
{
    return qt_sendSpontaneousEvent(receiver, event);
}

void turnWheel(QWidget* widget, int angle)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    sendFromWindowSystem(widget, &event);
}

} // namespace kladdora::testkit
