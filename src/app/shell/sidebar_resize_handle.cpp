// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/sidebar_resize_handle.h"

#include "app/shell/sidebar_layout.h"
#include "ui/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace kladdora {

SidebarResizeHandle::SidebarResizeHandle(SidebarLayoutNotifier& layout, QWidget* parent)
    : QWidget(parent)
    , layout_(layout)
{
    setObjectName(QStringLiteral("sidebarResizeHandle"));
    setCursor(Qt::SplitHCursor);
    setFixedWidth(SidebarLayout::kResizeStripWidth);
    setAttribute(Qt::WA_Hover);
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    startWidth_ = layout_.layout().width;
    startX_ = event->globalPosition().x();
    event->accept();
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The drag begins with the first movement; a plain click is no drag
    // and stores nothing.
    dragging_ = true;
    layout_.resize(startWidth_ + event->globalPosition().x() - startX_);
    update();
    event->accept();
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        layout_.saveWidth();
        update();
    }
    event->accept();
}

void SidebarResizeHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double click starts no drag.
    pressed_ = false;
    dragging_ = false;
    layout_.resetWidth();
    event->accept();
}

void SidebarResizeHandle::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SidebarResizeHandle::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    // Invisible at rest; under the pointer and while dragging the panel's
    // edge is drawn stronger, so the user sees what will move.
    if (!hovered_ && !dragging_)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(width() - 2, 0, 2, height()), theme::color::focusRing);
}

} // namespace kladdora
