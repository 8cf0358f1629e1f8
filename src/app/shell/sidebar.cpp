// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/sidebar.h"

#include "app/shell/nav_item.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "domain/name_order.h"
#include "ui/framework/router.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_role.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kladdora {

namespace {

// Builds the sidebar as one column of widgets and keeps it in step with the class list, the
// router's location and the layout notifier. A click never marks an entry itself: it sends the
// router to a route, and the changed location comes back through applyLocation, which sets the
// marks. Collapsing takes the same kind of detour, from the notifier's toggleCollapsed through
// layoutChanged to applyLayout. Class entries are made anew for each delivered list, so
// buildClassList gives them the current form and mark from collapsed_ and the location.
constexpr int kPadding = 8;
constexpr int kHeaderHeight = 52;
constexpr int kItemSpacing = 2;

// The classes as the list shows them: the newest school year first, within a
// year by name in German order.
QList<SchoolClass> inListOrder(QList<SchoolClass> classes)
{
    // The id decides last, so two classes with the same year and name keep their order from one
    // rebuild to the next; std::sort alone does not promise that. For example, 7b of 2024, 7a of
    // 2025 and 7a of 2024 become 7a of 2025, 7a of 2024, 7b of 2024.
    std::sort(classes.begin(), classes.end(), [](const SchoolClass& a, const SchoolClass& b) {
        if (a.startYear != b.startYear)
            return a.startYear > b.startYear;
        if (const int c = compareNameText(a.name, b.name); c != 0)
            return c < 0;
        return a.id < b.id;
    });
    return classes;
}

// The product name in the header: a link to the start screen, followed by a
// click or, with the focus, Enter or Space.
class ProductName : public QLabel {
    Q_OBJECT
public:
    explicit ProductName(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(0);
        // The width comes from the layout alone. Otherwise the text's own width would count as a
        // size wish, and a long name could keep the sidebar from getting narrower instead of being
        // cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A link for the keyboard as well: Tab reaches it, Enter follows it.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleRole(this, QAccessible::Link);
        setAccessibleDescription(QStringLiteral("Zur Startseite"));
    }

    void setFullText(const QString& text)
    {
        full_ = text;
        // Accessibility tools get the whole name even while the visible text is cut.
        setAccessibleName(text);
        refresh();
    }

signals:
    void activated();

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must fall inside the label, so a user can still back out of a click by
        // moving the pointer away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit activated();
        QLabel::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Key_Return is the main key and Key_Enter the one on the number pad. Handled keys are not
        // passed to QLabel, which could let them travel on to the parent widget.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            emit activated();
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    void refresh()
    {
        // Cut with an ellipsis when the sidebar is too narrow.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width())));
    }

    // The uncut name. The label's own text may already be shortened, and a wider sidebar could not
    // restore the name from that.
    QString full_;
};

// The scrolling list of class entries; the sidebar fills it.
class ClassList : public QScrollArea {
public:
    explicit ClassList(QWidget* parent = nullptr)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("sidebarClassList"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        auto* inner = new QWidget;
        inner->setAutoFillBackground(false);
        layout_ = new QVBoxLayout(inner);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(kItemSpacing);
        // The stretch stays the last item for good and pushes a short list to the top. setItems
        // counts on it: a layout with one item left has no entries.
        layout_->addStretch(1);
        setWidget(inner);
    }

    // Replaces the entries, keeping the scroll position.
    void setItems(const QList<NavItem*>& items)
    {
        // Empties the layout down to the stretch. A layout item does not own its widget, so both
        // are deleted, the widget first because it is reached through the item.
        while (layout_->count() > 1) {
            QLayoutItem* item = layout_->takeAt(0);
            delete item->widget();
            delete item;
        }
        // Inserting at the index keeps the order and moves the stretch along: three entries take
        // places 0 to 2 and the stretch ends at 3. The layout also gives each entry its parent.
        for (qsizetype i = 0; i < items.size(); ++i)
            layout_->insertWidget(int(i), items[i]);
    }

private:
    QVBoxLayout* layout_ = nullptr;
};

} // namespace

IconAction::IconAction(const QIcon& icon, const QString& text, QWidget* parent)
    : QToolButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(text);
}

// Keeps the tooltip and the accessible name equal to the text, which an icon-only tool button does
// not draw. The base method is not virtual, so a call through a QToolButton pointer would change
// the text alone.
void IconAction::setText(const QString& text)
{
    QToolButton::setText(text);
    setToolTip(text);
    setAccessibleName(text);
}

// The notifier is not stored: the sidebar only connects to it and reads its value once at the end.
// The child widgets are made without a parent and get one when the layouts take them in.
Sidebar::Sidebar(AppState& state, Router& router, SidebarLayoutNotifier& layout, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
{
    setObjectName(QStringLiteral("sidebar"));
    const QColor iconColor = theme::color::text;

    // Header.
    header_ = new QWidget;
    header_->setFixedHeight(theme::scaled(kHeaderHeight));
    auto* productName = new ProductName;
    connect(productName, &ProductName::activated, this, [this] { router_.go(Routes::start()); });
    productName_ = productName;
    productName_->setObjectName(QStringLiteral("productName"));
    productName->setFullText(QStringLiteral("Kladdora"));
    theme::setTextStyle(productName_, theme::TextStyle::title);
    collapseButton_ = new IconAction(icons::sidebarCollapse(iconColor), QStringLiteral("Seitenleiste einklappen"));
    collapseButton_->setObjectName(QStringLiteral("collapseSidebar"));
    expandButton_ = new IconAction(icons::sidebarExpand(iconColor), QStringLiteral("Seitenleiste ausklappen"));
    expandButton_->setObjectName(QStringLiteral("expandSidebar"));
    // Both buttons can share the toggle because applyLayout shows just one of them at a time.
    connect(collapseButton_, &QToolButton::clicked, &layout, &SidebarLayoutNotifier::toggleCollapsed);
    connect(expandButton_, &QToolButton::clicked, &layout, &SidebarLayoutNotifier::toggleCollapsed);
    auto* headerLayout = new QHBoxLayout(header_);
    // Expanded, the name lines up with the entries' text below it.
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(productName_, 1);
    headerLayout->addWidget(collapseButton_);
    headerLayout->addWidget(expandButton_);

    // "Klassen" and the list.
    heading_ = new QLabel(QStringLiteral("Klassen"));
    heading_->setObjectName(QStringLiteral("classesHeading"));
    theme::setTextStyle(heading_, theme::TextStyle::smallMuted);
    heading_->setContentsMargins(10, 4, 0, 6);

    classView_ = new AsyncView;
    classView_->setObjectName(QStringLiteral("sidebarClassView"));
    classView_->watch(state_.data().classes(),
        [this](const QList<SchoolClass>& classes, QWidget* current) { return buildClassList(classes, current); });

    // New class.
    newClassButton_ = makeButton(QStringLiteral("Neue Klasse"), theme::ButtonKind::outlined, icons::plus(iconColor));
    newClassButton_->setObjectName(QStringLiteral("newClassButton"));
    newClassIcon_ = new IconAction(icons::plus(iconColor), QStringLiteral("Neue Klasse"));
    newClassIcon_->setObjectName(QStringLiteral("newClassIconButton"));
    connect(newClassButton_, &QPushButton::clicked, this, &Sidebar::newClassRequested);
    connect(newClassIcon_, &QToolButton::clicked, this, &Sidebar::newClassRequested);

    // Deleted classes and settings.
    deletedItem_ = new NavItem(QStringLiteral("Gelöschte Klassen"));
    deletedItem_->setObjectName(QStringLiteral("deletedClassesItem"));
    deletedItem_->setIcon(icons::trash(iconColor));
    connect(deletedItem_, &NavItem::clicked, this, [this] { router_.go(Routes::deletedClasses()); });
    settingsItem_ = new NavItem(QStringLiteral("Einstellungen"));
    settingsItem_->setObjectName(QStringLiteral("settingsItem"));
    settingsItem_->setIcon(icons::settings(iconColor));
    connect(settingsItem_, &NavItem::clicked, this, [this] { router_.go(Routes::settings()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 0, kPadding, kPadding + 4);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addSpacing(4);
    column->addWidget(heading_);
    // The stretch factor gives the class list all spare height, which keeps the entries below it
    // at the bottom edge.
    column->addWidget(classView_, 1);
    column->addSpacing(8);
    column->addWidget(newClassButton_);
    column->addWidget(newClassIcon_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(deletedItem_);
    column->addSpacing(kItemSpacing);
    column->addWidget(settingsItem_);

    connect(&layout, &SidebarLayoutNotifier::layoutChanged, this, &Sidebar::applyLayout);
    connect(&router_, &Router::locationChanged, this, &Sidebar::applyLocation);
    // The signals report later changes only, so the present layout and location are applied once
    // by hand. This has to come last, since both methods use the widgets created above.
    applyLayout(layout.layout());
    applyLocation(router_.location());
}

// Leaves out entries whose widget has been deleted since; their QPointer is null by then.
QList<NavItem*> Sidebar::classItems() const
{
    QList<NavItem*> items;
    for (const auto& [item, id] : classItems_) {
        if (item)
            items.append(item);
    }
    return items;
}

void Sidebar::applyLayout(const SidebarLayout& layout)
{
    // Remembered for buildClassList as well, whose entries may be made long after this change.
    collapsed_ = layout.collapsed;
    // Collapsed: only the expand button in the header, no heading, the class
    // entries as short labels and the new-class button as an icon.
    productName_->setVisible(!collapsed_);
    collapseButton_->setVisible(!collapsed_);
    expandButton_->setVisible(collapsed_);
    auto* headerLayout = static_cast<QHBoxLayout*>(header_->layout());
    headerLayout->setAlignment(expandButton_, Qt::AlignHCenter);
    headerLayout->setContentsMargins(collapsed_ ? 0 : 10, 0, 0, 0);
    heading_->setVisible(!collapsed_);
    newClassButton_->setVisible(!collapsed_);
    newClassIcon_->setVisible(collapsed_);
    for (NavItem* item : classItems())
        item->setCollapsed(collapsed_);
    deletedItem_->setCollapsed(collapsed_);
    settingsItem_->setCollapsed(collapsed_);
}

void Sidebar::applyLocation(const QString& location)
{
    // Reads the location from the router, not from the argument, because buildClassList calls it
    // too and has no location to pass.
    markClasses();
    const RouteMatch route = RouteMatch::of(location);
    deletedItem_->setSelected(route.pattern == RoutePattern::deletedClasses);
    settingsItem_->setSelected(route.pattern == RoutePattern::settings);
}

// Sets the mark on every living entry, so the former selection is cleared in the same pass. A path
// without a class id leaves all of them unmarked.
void Sidebar::markClasses()
{
    const auto selected = classIdFromPath(router_.location());
    for (const auto& [item, id] : classItems_) {
        if (item)
            item->setSelected(selected && *selected == id);
    }
}

QWidget* Sidebar::buildClassList(const QList<SchoolClass>& classes, QWidget* current)
{
    // The cast holds because `current` is a widget this method returned earlier. Using it again is
    // what preserves the scroll position; the first list has none and gets a new widget.
    auto* list = current ? static_cast<ClassList*>(current) : new ClassList;
    QList<NavItem*> items;
    classItems_.clear();
    for (const SchoolClass& schoolClass : inListOrder(classes)) {
        auto* item = new NavItem(schoolClass.name);
        item->setObjectName(QStringLiteral("classItem"));
        item->setDetail(formatSchoolYear(int(schoolClass.startYear)));
        item->setCollapsed(collapsed_);
        // Copied for the click handler, since schoolClass refers into a sorted temporary list that
        // is gone after the loop.
        const std::int64_t id = schoolClass.id;
        connect(item, &NavItem::clicked, this, [this, id] { router_.go(Routes::schoolClass(id)); });
        items.append(item);
        classItems_.append({item, id});
    }
    list->setItems(items);
    // New entries start unselected and a changed list does not change the location, so the mark
    // has to be set again here.
    markClasses();
    return list;
}

} // namespace kladdora

#include "sidebar.moc"
