// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace kladdora {

namespace {

constexpr char kRoleProperty[] = "kladdoraAccessibleRole";

// Answers for any widget class, but only for widgets marked by
// setAccessibleRole; all others fall through to Qt's own factories.
QAccessibleInterface* makeRoleAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(makeRoleAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

} // namespace kladdora
