// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/shell/sidebar_layout.h"

#include <QFrame>
#include <QWidget>

namespace kladdora {

class AppState;
class RootWidget;
class Router;
class RouterView;
class Sidebar;
class SidebarResizeHandle;
struct RouteMatch;

// The frame of every screen once the data is open: the sidebar panel on the
// left (60 units wide when collapsed, else the layout's width; muted, with a
// border line on its right), the routed screen taking the remaining width.
// Only while the sidebar is expanded, the resize strip lies over the panel's
// right edge.
class AppShell : public QWidget {
    Q_OBJECT
public:
    AppShell(AppState& state, Router& router, SidebarLayoutNotifier& layout, QWidget* parent = nullptr);

    // The shell a widget (a screen, or a dialog opened from one) belongs to;
    // null outside a shell.
    static AppShell* of(const QWidget* widget);

    AppState& state() const { return state_; }
    Router& router() const { return router_; }
    SidebarLayoutNotifier& sidebarLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout(const SidebarLayout& layout);
    void placeHandle();
    QWidget* buildScreen(const RouteMatch& route);

    AppState& state_;
    Router& router_;
    SidebarLayoutNotifier& layout_;
    QWidget* panel_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    SidebarResizeHandle* handle_ = nullptr;
    RouterView* view_ = nullptr;
};

// Makes the root show the shell whenever the data is open. The router and
// the sidebar layout belong to the root and outlive the shell, which is
// built anew for every database object (after an unlock or a replacement of
// the data); the layout is read from the preferences when the first shell
// is built.
void installAppShell(RootWidget& app);

} // namespace kladdora
