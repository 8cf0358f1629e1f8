// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/nav_item.h"

#include "ui/theme/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

namespace kladdora {

namespace {

// Paints one navigation entry by hand: expanded with icon, label and right-aligned detail,
// collapsed with the icon or, lacking one, a shortened label. Setters that affect the layout store
// their value and go through refresh(), which renews tooltip, geometry and picture together.
// labelArea() is the shared measure: painting cuts the label to it, and labelIsCut() compares
// against it to decide on the tooltip. A separate accessible class reports selection and pressing
// to assistive technology.
constexpr int kPaddingX = 10;
constexpr int kGap = 8;
constexpr qreal kRadius = theme::corner::control;
constexpr int kShortLabelLength = 3;
constexpr qreal kHoverOpacity = 0.6;

QFont labelFont(const QFont& base, bool selected)
{
    QFont font = base;
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont detailFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(theme::scaled(12));
    font.setWeight(QFont::Normal);
    return font;
}

// A nav item for assistive technology: a list item that can be pressed,
// selected while its location is shown.
class NavItemAccessible : public QAccessibleWidget {
public:
    explicit NavItemAccessible(NavItem* item)
        : QAccessibleWidget(item, QAccessible::ListItem)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = item()->isSelected();
        return state;
    }

    // The press action comes first in the list and is the one name doAction() handles itself;
    // other names go to the base class.
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            item()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a NavItem.
    NavItem* item() const { return static_cast<NavItem*>(widget()); }
};

// Qt asks installed factories by class name, going up through the base classes of the object. Null
// means "not mine" and lets the search go on.
QAccessibleInterface* makeNavItemAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(NavItem::staticMetaObject.className())) {
        if (auto* item = qobject_cast<NavItem*>(object))
            return new NavItemAccessible(item);
    }
    return nullptr;
}

} // namespace

NavItem::NavItem(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first item made and not again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(makeNavItemAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
    // Keyboard users reach the entries with Tab; a click does not leave a
    // focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setLabel(label);
}

void NavItem::setLabel(const QString& label)
{
    label_ = label;
    setAccessibleName(label_);
    refresh();
}

void NavItem::setDetail(const QString& detail)
{
    detail_ = detail;
    refresh();
}

void NavItem::setIcon(const QIcon& icon)
{
    icon_ = icon;
    refresh();
}

void NavItem::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    // This names the flags that changed, not their new values, so it is true for deselecting as
    // well. A listener reads the value from NavItemAccessible::state(), which is why selected_ is
    // set before the event goes out.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void NavItem::setCollapsed(bool collapsed)
{
    if (collapsed_ == collapsed)
        return;
    collapsed_ = collapsed;
    refresh();
}

// Counts graphemes, not QChars, so a letter with a combining accent or a surrogate pair is not
// split. "Mathe" gives boundaries 1, 2, 3 and becomes "Mat"; "5a" runs out after 2 and stays
// whole; an empty label stays empty.
QString NavItem::shortLabel(const QString& label)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    qsizetype end = 0;
    for (int i = 0; i < kShortLabelLength; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return label.left(end);
}

// Collapsed items do not paint the detail, so it is added here: label "Deutsch" with detail "5a"
// gives "Deutsch (5a)".
QString NavItem::collapsedToolTip() const
{
    if (detail_.isEmpty())
        return label_;
    return label_ + QStringLiteral(" (") + detail_ + QLatin1Char(')');
}

void NavItem::refresh()
{
    updateToolTip();
    updateGeometry();
    update();
}

void NavItem::updateToolTip()
{
    // Expanded, the label is cut with an ellipsis only when it does not fit;
    // the full text is then still reachable as the tooltip.
    setToolTip(collapsed_ || labelIsCut() ? collapsedToolTip() : QString());
}

// The room left for the label in the expanded form. Without an icon, an item 200 wide with a
// detail 20 wide leaves 200 - 2 * 10 - 20 - 8 = 152.
QRect NavItem::labelArea() const
{
    QRect content = rect().adjusted(kPaddingX, 0, -kPaddingX, 0);
    if (!icon_.isNull())
        content.setLeft(content.left() + kIconSize + kGap);
    if (!detail_.isEmpty())
        content.setRight(content.right() - QFontMetrics(detailFont(font())).horizontalAdvance(detail_) - kGap);
    return content;
}

bool NavItem::labelIsCut() const
{
    // Measured with the wider selected face, so the tooltip does not come
    // and go with the selection. An item no layout has sized yet is not cut:
    // its width is not final before its first resize event.
    return testAttribute(Qt::WA_Resized)
        && QFontMetrics(labelFont(font(), true)).horizontalAdvance(label_) > labelArea().width();
}

void NavItem::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Whether the label fits depends on the width, so the tooltip is decided anew after each
    // resize.
    updateToolTip();
}

QSize NavItem::sizeHint() const
{
    // Measured in the selected weight whatever the current state, so the hint does not change with
    // the selection and setSelected() can do with a repaint.
    const QFontMetrics metrics(labelFont(font(), true));
    int width = 2 * kPaddingX + metrics.horizontalAdvance(collapsed_ ? shortLabel(label_) : label_);
    if (!icon_.isNull())
        width += kIconSize + kGap;
    return {width, theme::scaled(kHeight)};
}

QSize NavItem::minimumSizeHint() const
{
    // Far narrower than most labels, so a layout may shrink the item and the label is elided
    // instead of holding the width open.
    return {kIconSize + kPaddingX, theme::scaled(kHeight)};
}

void NavItem::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavItem::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path; the half-pixel inset makes the border cover whole pixels,
    // from 0 to 1 at the left edge, and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = isSelected();

    if (selected || hovered_ || isDown()) {
        painter.save();
        // Selected is opaque with a border, pressed opaque without one, merely hovered fainter.
        // The surrounding save and restore keep this opacity off the text and icon.
        if (!selected)
            painter.setOpacity(isDown() ? 1.0 : kHoverOpacity);
        painter.setPen(selected ? QPen(theme::color::border, 1) : Qt::NoPen);
        painter.setBrush(theme::color::background);
        painter.drawRoundedRect(box, kRadius, kRadius);
        painter.restore();
    }
    if (hasFocus()) {
        // The theme's 2 px focus ring along the edge.
        painter.setPen(QPen(theme::color::focusRing, theme::kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the ring's width so that the stroke is not clipped at the edge; the radius
        // shrinks by the same 1 to keep the corners parallel.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QFont font = labelFont(this->font(), selected);
    painter.setFont(font);
    painter.setPen(theme::color::text);

    if (collapsed_) {
        if (!icon_.isNull()) {
            const QRect iconRect(QPoint(0, 0), QSize(kIconSize, kIconSize));
            icon_.paint(&painter, iconRect.translated(rect().center() - iconRect.center()));
        } else {
            // Cut without an ellipsis: the clip takes what does not fit.
            painter.setClipRect(rect().adjusted(2, 0, -2, 0));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shortLabel(label_));
        }
        return;
    }

    const QRect content = labelArea();
    if (!icon_.isNull())
        icon_.paint(&painter, QRect(kPaddingX, (height() - kIconSize) / 2, kIconSize, kIconSize));
    // The detail is aligned to the right within the full padded width; it does not meet the label
    // because labelArea() has reserved its width plus the gap. Restoring brings back the label's
    // font and pen.
    if (!detail_.isEmpty()) {
        painter.save();
        painter.setFont(detailFont(this->font()));
        painter.setPen(theme::color::mutedText);
        painter.drawText(rect().adjusted(kPaddingX, 0, -kPaddingX, 0),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, detail_);
        painter.restore();
    }
    // Returns the label unchanged when it fits. It uses the font actually painted, so an
    // unselected label may still fit where the wider selected one would be cut.
    const QString shown = QFontMetrics(font).elidedText(label_, Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace kladdora
