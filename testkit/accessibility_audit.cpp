// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/accessibility_audit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace kladdora::testkit {

namespace {

using Rule = AuditAllowance::Rule;

// Children of the tree are walked to this depth at most; real windows stay
// far below it, a cycle in a custom interface would not.
constexpr int maxDepth = 64;

// How far two regions may overlap and still count as one after the other:
// borders and focus frames of neighbours touch.
constexpr int tolerance = 4;

struct Element {
    QAccessible::Role role;
    QString name;
    QWidget* widget; // the widget itself, or the view or bar an item belongs to
    bool item; // an item drawn by `widget` rather than a widget of its own
    QString where;
};

QString roleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// Roles a user acts on. Items of views count: they are chosen or opened.
bool isOperableRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

// A widget that shows the pointing hand of its own accord says "click me",
// whatever role it has.
bool showsPointingHand(const QWidget* widget)
{
    return widget && widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

QString describeWidget(const QWidget* widget, const QWidget* top)
{
    QStringList names;
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            names.prepend(w->objectName());
        if (names.size() == 4)
            break;
    }
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    return names.isEmpty() ? className : className + QLatin1Char(' ') + names.join(QLatin1Char('/'));
}

QString describeWindow(const QWidget* top)
{
    const QString className = QString::fromLatin1(top->metaObject()->className());
    return top->windowTitle().isEmpty() ? className
                                        : className + QStringLiteral(" „") + top->windowTitle() + QStringLiteral("“");
}

bool allowed(const QList<AuditAllowance>& allowances, Rule rule, const QWidget* widget, const QString& name = {})
{
    for (const AuditAllowance& allowance : allowances) {
        if (allowance.rule != rule || !name.contains(allowance.name))
            continue;
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (w->objectName() == allowance.objectName)
                return true;
            if (w->isWindow())
                break;
        }
    }
    return false;
}

bool takesTab(const QWidget* widget)
{
    const QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    return (target->focusPolicy() & Qt::TabFocus) != 0 && target->isEnabled();
}

// Whether the keyboard gets to `element`: the widget takes Tab itself, or
// it lives in a view or control that takes Tab and moves among its parts
// with the arrow keys (items of a list, tabs of a bar, cells of a table,
// segments of a toggle).
bool reachable(const Element& element)
{
    if (takesTab(element.widget))
        return true;
    for (const QWidget* w = element.widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return takesTab(w);
        if (takesTab(w) && !qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    }
    return false;
}

// Whether the items `owner` draws are acted on: a view that neither selects
// nor edits (a preview) only shows them.
bool interactive(const QWidget* owner)
{
    for (const QWidget* w = owner; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<const QAbstractItemView*>(w))
            return view->selectionMode() != QAbstractItemView::NoSelection
                || view->editTriggers() != QAbstractItemView::NoEditTriggers;
        if (w->isWindow())
            break;
    }
    return true;
}

void collect(
    QAccessibleInterface* node, QWidget* top, QWidget* owner, int depth, QList<Element>& out, QStringList& unnamedBusy)
{
    if (depth > maxDepth)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || !child->isValid())
            continue;
        const QAccessible::State state = child->state();
        if (state.invisible)
            continue;
        auto* widget = qobject_cast<QWidget*>(child->object());
        if (widget && (widget->window() != top || !widget->isVisible()))
            continue;
        const bool item = widget == nullptr;
        QWidget* at = widget ? widget : owner;
        const QAccessible::Role role = child->role();
        // On Linux Qt names a selection by its current value (a screen reader
        // finds its label through a relation); the name the program gave it
        // is what tells two selections apart.
        const QString name = (role == QAccessible::ComboBox && widget && !widget->accessibleName().isEmpty()
                ? widget->accessibleName()
                : child->text(QAccessible::Name))
                                 .trimmed();

        QString where = describeWidget(at, top);
        if (item) {
            if (QAccessibleTableCellInterface* cell = child->tableCellInterface())
                where += QStringLiteral(" item (row %1, column %2)").arg(cell->rowIndex()).arg(cell->columnIndex());
            else
                where += QStringLiteral(" item %1").arg(i);
        }

        if (!state.disabled
            && (item ? interactive(owner) && isOperableRole(role) : isOperableRole(role) || showsPointingHand(widget)))
            out.append({role, name, at, item, where});
        if (role == QAccessible::ProgressBar && name.isEmpty())
            unnamedBusy << where;
        collect(child, top, at, depth + 1, out, unnamedBusy);
    }
}

QStringList auditElements(QWidget* top, const QList<AuditAllowance>& allowances)
{
    QStringList findings;
    const QString window = describeWindow(top);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top);
    if (!root)
        return {window + QStringLiteral(": no accessibility interface")};

    QList<Element> elements;
    QStringList unnamedBusy;
    collect(root, top, top, 0, elements, unnamedBusy);

    for (const QString& where : unnamedBusy)
        findings << window + QStringLiteral(": progress bar without a name: ") + where;

    QHash<QString, QList<const Element*>> byName;
    for (const Element& element : elements) {
        const QString what = roleName(element.role) + QStringLiteral(" ") + element.where;
        if (element.name.isEmpty()) {
            if (!allowed(allowances, Rule::unnamed, element.widget))
                findings << window + QStringLiteral(": operable element without a name: ") + what;
        } else if (!allowed(allowances, Rule::duplicate, element.widget, element.name)) {
            byName[roleName(element.role) + QStringLiteral(" „") + element.name + QStringLiteral("“")] << &element;
        }
        if (!reachable(element) && !allowed(allowances, Rule::unreachable, element.widget))
            findings << window + QStringLiteral(": not reachable with the keyboard: ") + what;
        auto* button = element.item ? nullptr : qobject_cast<QAbstractButton*>(element.widget);
        if (button && button->text().isEmpty() && !button->icon().isNull() && button->toolTip().isEmpty()
            && !allowed(allowances, Rule::unnamed, button))
            findings << window + QStringLiteral(": button with only an icon and no tooltip: ") + what;
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        QStringList places;
        for (const Element* element : it.value())
            places << element->where;
        findings << window + QStringLiteral(": %1 elements share the name %2: ").arg(it.value().size()).arg(it.key())
                + places.join(QStringLiteral("; "));
    }
    return findings;
}

// Whether the Tab key would land on `widget` on its way through `top`.
bool inTabChain(const QWidget* widget, const QWidget* top)
{
    return widget != top && widget->window() == top && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// A control that answers Tab itself: the focus goes in and never comes out.
bool keepsTab(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

// Whether `next` comes after `previous` when reading: compared are the two
// regions side by side under their nearest common ancestor, so a sidebar is
// read wholly before the page beside it and a header before the body.
bool followsInReadingOrder(const QWidget* previous, const QWidget* next)
{
    if (previous->isAncestorOf(next) || next->isAncestorOf(previous))
        return true;
    const QWidget* a = previous;
    const QWidget* b = next;
    QList<const QWidget*> aboveA;
    for (const QWidget* w = a; w; w = w->parentWidget())
        aboveA << w;
    const QWidget* common = nullptr;
    const QWidget* regionB = b;
    for (const QWidget* w = b; w; w = w->parentWidget()) {
        if (aboveA.contains(w)) {
            common = w;
            break;
        }
        regionB = w;
    }
    if (!common)
        return true;
    const QWidget* regionA = a;
    while (regionA->parentWidget() != common)
        regionA = regionA->parentWidget();

    const QRect ra = regionA->geometry();
    const QRect rb = regionB->geometry();
    // One floats over the other (notices over the page): it has no place in
    // the other's reading order.
    if (ra.contains(rb) || rb.contains(ra))
        return true;
    if (rb.top() >= ra.bottom() - tolerance)
        return true; // below
    const bool sameRows = rb.top() <= ra.bottom() && ra.top() <= rb.bottom();
    return sameRows && rb.left() >= ra.right() - tolerance; // beside, to the right
}

QStringList auditFocusChain(QWidget* top, const QList<AuditAllowance>& allowances)
{
    QStringList findings;
    const QString window = describeWindow(top);
    QList<QWidget*> chain;
    QWidget* w = top;
    int steps = 0;
    do {
        w = w->nextInFocusChain();
        if (inTabChain(w, top))
            chain << w;
    } while (w != top && ++steps < 100000);
    if (w != top)
        findings << window + QStringLiteral(": the focus chain does not come back to the window");

    for (qsizetype i = 0; i < chain.size(); ++i) {
        QWidget* current = chain[i];
        if (keepsTab(current) && !allowed(allowances, Rule::trap, current))
            findings << window + QStringLiteral(": Tab cannot leave ") + describeWidget(current, top);
        if (i + 1 == chain.size())
            break;
        QWidget* next = chain[i + 1];
        if (!followsInReadingOrder(current, next) && !allowed(allowances, Rule::readingOrder, next)
            && !allowed(allowances, Rule::readingOrder, current))
            findings << window + QStringLiteral(": Tab goes against reading order from ") + describeWidget(current, top)
                    + QStringLiteral(" to ") + describeWidget(next, top);
    }
    return findings;
}

bool belongsTo(const QWidget* candidate, const QWidget* window)
{
    for (const QWidget* w = candidate->parentWidget(); w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

} // namespace

QStringList auditAccessibility(QWidget* window, const QList<AuditAllowance>& allowed)
{
    QList<QWidget*> tops {window};
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = candidate->windowType();
        if (candidate != window && candidate->isVisible() && (type == Qt::Dialog || type == Qt::Window)
            && belongsTo(candidate, window))
            tops << candidate;
    }
    QStringList findings;
    for (QWidget* top : tops)
        findings << auditElements(top, allowed) << auditFocusChain(top, allowed);
    return findings;
}

} // namespace kladdora::testkit
