// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kladdora {

class SidebarLayoutNotifier;

// The strip over the right edge of the expanded sidebar. Dragging it
// sideways resizes the sidebar (stored once, when the drag ends); a double
// click goes back to the default width.
class SidebarResizeHandle : public QWidget {
    Q_OBJECT
public:
    explicit SidebarResizeHandle(SidebarLayoutNotifier& layout, QWidget* parent = nullptr);

    bool isDragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarLayoutNotifier& layout_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool hovered_ = false;
    // Width and pointer position (in global coordinates, which move with
    // the window's) when the button went down.
    double startWidth_ = 0;
    double startX_ = 0;
};

} // namespace kladdora
