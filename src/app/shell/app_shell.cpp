// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/app_shell.h"

#include "app/root_widget.h"
#include "app/shell/screen_table.h"
#include "app/shell/sidebar.h"
#include "app/shell/sidebar_resize_handle.h"
#include "data/providers/app_state.h"
#include "features/classes/class_flows.h"
#include "ui/framework/router.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace kladdora {

namespace {

// The muted panel behind the sidebar, with its border line on the right.
class SidebarPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), theme::color::muted);
        painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::color::border);
    }
};

} // namespace

AppShell::AppShell(AppState& state, Router& router, SidebarLayoutNotifier& layout, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , layout_(layout)
{
    setObjectName(QStringLiteral("appShell"));

    panel_ = new SidebarPanel;
    panel_->setObjectName(QStringLiteral("sidebarPanel"));
    sidebar_ = new Sidebar(state_, router_, layout_);
    connect(sidebar_, &Sidebar::newClassRequested, this, [this] { createClass(sidebar_, state_, router_); });
    auto* panelLayout = new QVBoxLayout(panel_);
    // Keep the sidebar off the border line.
    panelLayout->setContentsMargins(0, 0, 1, 0);
    panelLayout->addWidget(sidebar_);

    view_ = new RouterView(router_, [this](const RouteMatch& route) { return buildScreen(route); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(panel_);
    row->addWidget(view_, 1);

    // Over the panel, not in the row: the strip takes no width of its own.
    handle_ = new SidebarResizeHandle(layout_, this);

    connect(&layout_, &SidebarLayoutNotifier::layoutChanged, this, &AppShell::applyLayout);
    applyLayout(layout_.layout());
}

AppShell* AppShell::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* shell = qobject_cast<AppShell*>(const_cast<QWidget*>(w)))
            return shell;
    }
    return nullptr;
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHandle();
}

void AppShell::applyLayout(const SidebarLayout& layout)
{
    panel_->setFixedWidth(qRound(layout.shownWidth()));
    handle_->setVisible(!layout.collapsed);
    // The layout places the panel on the next pass; the strip follows the
    // width it will have.
    placeHandle();
}

void AppShell::placeHandle()
{
    const int right = qRound(layout_.layout().shownWidth());
    handle_->setGeometry(right - SidebarLayout::kResizeStripWidth, 0, SidebarLayout::kResizeStripWidth, height());
    handle_->raise();
}

QWidget* AppShell::buildScreen(const RouteMatch& route)
{
    return makeScreen(ScreenContext {state_, router_}, route);
}

void installAppShell(RootWidget& app)
{
    auto* router = new Router(&app);
    // Made with the first shell, then kept for the run.
    auto layout = std::make_shared<QPointer<SidebarLayoutNotifier>>();
    RootWidget* root = &app;
    app.setPageFactory([root, router, layout]() -> QWidget* {
        if (!*layout)
            *layout = new SidebarLayoutNotifier(root->state().preferences(), root);
        return new AppShell(root->state(), *router, **layout);
    });
}

} // namespace kladdora
