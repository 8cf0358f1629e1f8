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

RouterView::RouterView(Router& router, PageBuilder builder, QWidget* parent)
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

QWidget* RouterView::currentPage() const
{
    return child_.page ? child_.page.data() : base_.page.data();
}

QWidget* RouterView::makeNotFoundPage(const QString& location)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto* title = new QLabel(QStringLiteral("Seite nicht gefunden"));
    theme::setTextStyle(title, theme::TextStyle::title);
    auto* detail = new QLabel(location);
    detail->setTextFormat(Qt::PlainText);
    theme::setTextStyle(detail, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(detail, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

void RouterView::follow()
{
    const RouteMatch route = router_.match();
    if (isClassChild(route.pattern)) {
        // The class screen underneath, the child's page on top of it.
        RouteMatch classRoute;
        classRoute.pattern = RoutePattern::schoolClass;
        classRoute.classParam = route.classParam;
        classRoute.path = QStringLiteral("/classes/") + route.classParam;
        // The child first: a class screen added to an empty stack would
        // become its current page and be shown, building its first tab for
        // nothing while the child lies over it.
        place(child_, route);
        place(base_, classRoute);
        stack_->setCurrentWidget(child_.page);
    } else {
        drop(child_);
        place(base_, route);
        stack_->setCurrentWidget(base_.page);
    }
}

void RouterView::place(Slot& slot, const RouteMatch& route)
{
    // A route whose parameters do not parse cannot build its page; it is
    // shown like a location that matches no route.
    const RoutePattern pattern = route.valid() ? route.pattern : RoutePattern::unknown;
    if (slot.page && slot.pattern == pattern && pattern != RoutePattern::unknown) {
        if (auto* routed = dynamic_cast<RoutedPage*>(slot.page.data()))
            routed->setRoute(route);
        return;
    }
    drop(slot);
    QWidget* page = pattern == RoutePattern::unknown ? nullptr : builder_(route);
    if (!page)
        page = makeNotFoundPage(route.path);
    slot.page = page;
    slot.pattern = pattern;
    stack_->addWidget(page);
}

void RouterView::drop(Slot& slot)
{
    if (slot.page) {
        // Later, not now: the page may be the one whose code navigated.
        QWidget* old = slot.page;
        stack_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    slot.page = nullptr;
    slot.pattern = RoutePattern::unknown;
}

} // namespace kladdora
