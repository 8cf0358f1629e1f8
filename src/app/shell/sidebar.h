// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/shell/sidebar_layout.h"
#include "data/database/rows.h"

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kladdora {

class AppState;
class AsyncView;
class NavItem;
class Router;

// A borderless icon button with a 16-unit icon; its text is shown as the
// tooltip and reported to accessibility tools.
class IconAction : public QToolButton {
    Q_OBJECT
public:
    IconAction(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
};

// The content of the sidebar panel, top to bottom: the header (product name
// and the collapse button), the heading "Klassen", the scrolling class list,
// the button for a new class and the entries "Gelöschte Klassen" and
// "Einstellungen". It follows the router's location (to mark the selected
// entry), the sidebar layout (expanded or collapsed) and the live list of
// classes.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(AppState& state, Router& router, SidebarLayoutNotifier& layout, QWidget* parent = nullptr);

    bool isCollapsed() const { return collapsed_; }

signals:
    // Either form of the new-class button was pressed.
    void newClassRequested();

private:
    // The entries of the classes, in list order.
    QList<NavItem*> classItems() const;
    void applyLayout(const SidebarLayout& layout);
    void applyLocation(const QString& location);
    QWidget* buildClassList(const QList<SchoolClass>& classes, QWidget* current);
    void markClasses();

    AppState& state_;
    Router& router_;
    bool collapsed_ = false;

    QWidget* header_ = nullptr;
    QLabel* productName_ = nullptr;
    IconAction* collapseButton_ = nullptr;
    IconAction* expandButton_ = nullptr;
    QLabel* heading_ = nullptr;
    AsyncView* classView_ = nullptr;
    QPushButton* newClassButton_ = nullptr;
    IconAction* newClassIcon_ = nullptr;
    NavItem* deletedItem_ = nullptr;
    NavItem* settingsItem_ = nullptr;
    // Class id per entry of the class list.
    QList<std::pair<QPointer<NavItem>, std::int64_t>> classItems_;
};

} // namespace kladdora
