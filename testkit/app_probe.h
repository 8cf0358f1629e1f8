// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Looks into the running program the way a user sees it: what the root
// widget's database gate shows, found by object name.

#include "app/gate/database_gate.h"
#include "app/gate/unlock_screen.h"
#include "testkit/find_child.h"
#include "ui/widgets/async_view.h"

#include <QWidget>

namespace kladdora::testkit {

inline DatabaseGate* gateOf(const QWidget* root)
{
    return root ? root->findChild<DatabaseGate*>(QStringLiteral("databaseGate")) : nullptr;
}

// Which view the gate shows.
inline DatabaseGate::View gateView(const QWidget* root)
{
    return gateOf(root)->view();
}

// The widget the gate shows: the page or the unlock screen; null while
// loading or after an error.
inline QWidget* gateContent(const QWidget* root)
{
    DatabaseGate* gate = gateOf(root);
    auto* area = gate ? gate->findChild<AsyncView*>(QStringLiteral("gateView")) : nullptr;
    return area ? area->content() : nullptr;
}

// The page while the data is open, else null.
inline QWidget* gatePage(const QWidget* root)
{
    DatabaseGate* gate = gateOf(root);
    return gate && gate->view() == DatabaseGate::View::page ? gateContent(root) : nullptr;
}

// The unlock screen while the data is locked, else null.
inline UnlockScreen* gateUnlockScreen(const QWidget* root)
{
    DatabaseGate* gate = gateOf(root);
    return gate && gate->view() == DatabaseGate::View::locked ? qobject_cast<UnlockScreen*>(gateContent(root))
                                                              : nullptr;
}

} // namespace kladdora::testkit
