// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/framework/router.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kladdora {

Router::Router(QObject* parent)
    : QObject(parent)
    , location_(Routes::start())
{
}

void Router::go(const QString& location)
{
    if (location == location_)
        return;
    location_ = location;
    emit locationChanged(location_);
}

RouterView::RouterView(Router& router, ScreenBuilder builder, QWidget* parent)
    : QWidget(parent)
    , router_(router)
    , builder_(std::move(builder))
{
    setObjectName(QStringLiteral("routerView"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    connect(&router_, &Router::locationChanged, this, &RouterView::follow);
    follow();
}

QWidget* RouterView::currentScreen() const
{
    return child_.screen ? child_.screen.data() : base_.screen.data();
}

QWidget* RouterView::makeNotFoundScreen(const QString& location)
{
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("notFoundScreen"));
    auto* title = new QLabel(QStringLiteral("Seite nicht gefunden"));
    theme::setTextStyle(title, theme::TextStyle::title);
    auto* detail = new QLabel(location);
    detail->setTextFormat(Qt::PlainText);
    theme::setTextStyle(detail, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch(1);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(detail, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return screen;
}

void RouterView::follow()
{
    const RouteMatch route = router_.match();
    if (isClassChild(route.pattern)) {
        // The class screen underneath, the child's screen on top of it.
        RouteMatch classRoute;
        classRoute.pattern = RoutePattern::schoolClass;
        classRoute.classParam = route.classParam;
        classRoute.path = QStringLiteral("/classes/") + route.classParam;
        // The child first: a class screen added to an empty stack would
        // become its current screen and be shown, building its first tab for
        // nothing while the child lies over it.
        place(child_, route);
        place(base_, classRoute);
        stack_->setCurrentWidget(child_.screen);
    } else {
        // The new screen first: a class screen dropped after the child on
        // top of it would become the current screen and be shown, building
        // its first tab for nothing.
        place(base_, route);
        drop(child_);
        stack_->setCurrentWidget(base_.screen);
    }
}

void RouterView::place(Slot& slot, const RouteMatch& route)
{
    // A route whose parameters do not parse cannot build its screen; it is
    // shown like a location that matches no route.
    const RoutePattern pattern = route.valid() ? route.pattern : RoutePattern::unknown;
    if (slot.screen && slot.pattern == pattern && pattern != RoutePattern::unknown) {
        if (auto* routed = dynamic_cast<RoutedScreen*>(slot.screen.data()))
            routed->setRoute(route);
        return;
    }
    drop(slot);
    QWidget* screen = pattern == RoutePattern::unknown ? nullptr : builder_(route);
    if (!screen)
        screen = makeNotFoundScreen(route.path);
    slot.screen = screen;
    slot.pattern = pattern;
    stack_->addWidget(screen);
}

void RouterView::drop(Slot& slot)
{
    if (slot.screen) {
        // Later, not now: the screen may be the one whose code navigated.
        QWidget* old = slot.screen;
        stack_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    slot.screen = nullptr;
    slot.pattern = RoutePattern::unknown;
}

} // namespace kladdora
