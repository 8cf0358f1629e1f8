// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/kladdora_style.h"

#include "ui/theme/theme.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QVariant>

#include <algorithm>

namespace kladdora::theme {

namespace {

// Draws check boxes, radio buttons, combo boxes, spin boxes, arrows and focus rings in the colours
// of the theme and leaves the rest to Fusion. Measuring and drawing rest on the same constants:
// the metrics and sub-control rectangles reserve the room that the drawing functions then fill, so
// a change to one side needs the other. Row hover takes its own path: polish() watches a table's
// viewport, eventFilter() stores the row as a property of the table, and drawPrimitive() reads it
// while painting. The state sits on the tables because one style object serves many widgets.
constexpr int kIndicatorBox = 16; // the square of a check box, the circle of a radio button
// The 6 px beyond the box leave 3 on each side, the distance at which drawCheckBox() places its
// ring.
constexpr int kIndicatorSize = 22; // with room for the focus ring around it
// Missing or -1 means that no row is under the pointer.
const char* const kHoverRow = "kladdoraHoverRow"; // property of a table: the row under the pointer
const char* const kHoverPeer = "kladdoraHoverPeer"; // property of a table: the table sharing its hover row
constexpr int kFieldHeight = 36; // the least height of a one-line input
constexpr int kButtonWidth = 30; // the chevron area of a combo box
constexpr int kSpinButtonWidth = 20; // the step buttons of a spin box

// The height of a one-line input as the style sheet makes it for QLineEdit:
// a text line with its 1 px margins, 7 px padding and a 1 px border above
// and below, at least kFieldHeight.
int fieldHeight(const QFontMetrics& metrics)
{
    // With a text height of 17 and the padding of 7 the sum is 35, so the minimum of 36 applies; a
    // text height of 20 gives 38.
    return std::max(kFieldHeight, metrics.height() + 2 + 2 * kFieldPaddingY + 2);
}

// The focus ring along the inside of `rect`, with the corners of the
// control it surrounds.
void drawRing(QPainter* painter, const QRectF& rect, qreal radius, const QColor& color = color::focusRing)
{
    // A pen is centred on its path, so moving the path in by half the pen's width keeps the ring
    // inside `rect`. The radius shrinks by the same amount, which keeps the outer curve at the
    // radius asked for.
    const qreal inset = kFocusRingWidth / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, kFocusRingWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter->restore();
}

// The frame and background of an input field, like the style sheet's for
// QLineEdit: the corners of controls, the border darker under the pointer,
// the focus ring with the focus, a muted surface when disabled, red when
// marked destructive.
void drawField(QPainter* painter, const QStyleOption* option, const QWidget* widget)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool focus = enabled && (option->state & QStyle::State_HasFocus);
    QColor border = enabled ? color::controlBorder : color::disabledBorder;
    // The colours are chosen in rising priority: a later match replaces an earlier one, so the
    // destructive tone below wins over hover and disabled alike.
    if (enabled && (option->state & QStyle::State_MouseOver))
        border = color::controlBorderHover;
    if (widget && widget->property("tone").toString() == QLatin1String("destructive"))
        border = color::destructive;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, 1.0));
    painter->setBrush(enabled ? color::background : color::muted);
    // The half pixel puts the 1 px border in the middle of the outermost pixels, where it stays
    // sharp.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), corner::control, corner::control);
    painter->restore();
    if (focus)
        drawRing(painter, option->rect, corner::control);
}

// A chevron pointing in `direction`, centred in `rect`.
void drawChevron(QPainter* painter, const QRectF& rect, Qt::ArrowType direction, const QColor& color)
{
    // At most 8 px wide, with 2 px kept free for the stroke. A rectangle 30 × 36 gives 8, one 10 ×
    // 6 gives 4, and a shorter side of 4 or less, or an empty rectangle, draws nothing.
    const qreal size = std::min<qreal>(8.0, std::min(rect.width(), rect.height()) - 2.0);
    if (size <= 2.0)
        return;
    const qreal half = size / 2.0;
    // The arrow is half as deep as it is wide: at a size of 8 it spans 8 by 4 px, centred on `c`
    // in both directions.
    const qreal quarter = size / 4.0;
    const QPointF c = rect.center();
    QPainterPath path;
    switch (direction) {
    case Qt::DownArrow:
        path.moveTo(c.x() - half, c.y() - quarter);
        path.lineTo(c.x(), c.y() + quarter);
        path.lineTo(c.x() + half, c.y() - quarter);
        break;
    case Qt::UpArrow:
        path.moveTo(c.x() - half, c.y() + quarter);
        path.lineTo(c.x(), c.y() - quarter);
        path.lineTo(c.x() + half, c.y() + quarter);
        break;
    case Qt::LeftArrow:
        path.moveTo(c.x() + quarter, c.y() - half);
        path.lineTo(c.x() - quarter, c.y());
        path.lineTo(c.x() + quarter, c.y() + half);
        break;
    case Qt::RightArrow:
    default:
        path.moveTo(c.x() - quarter, c.y() - half);
        path.lineTo(c.x() + quarter, c.y());
        path.lineTo(c.x() - quarter, c.y() + half);
        break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

Qt::ArrowType arrowOf(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_IndicatorArrowUp:
    case QStyle::PE_IndicatorSpinUp:
    case QStyle::PE_IndicatorSpinPlus:
        return Qt::UpArrow;
    case QStyle::PE_IndicatorArrowLeft:
        return Qt::LeftArrow;
    case QStyle::PE_IndicatorArrowRight:
        return Qt::RightArrow;
    // Covers the down arrow, the spin box's down and its minus, the remaining elements that
    // drawPrimitive() passes in.
    default:
        return Qt::DownArrow;
    }
}

// The square (or circle) of a check box or radio button, centred in `rect`.
QRectF indicatorRect(const QRect& rect)
{
    // A smaller rectangle shrinks the indicator instead of letting it spill over.
    const qreal side = std::min({rect.width(), rect.height(), kIndicatorBox});
    // In a 22 px square the side is 16 and the box runs from 3.5 to 18.5. The centre is taken from
    // a QRectF because QRect::center() rounds to whole pixels.
    QRectF box(0, 0, side - 1, side - 1);
    box.moveCenter(QRectF(rect).center());
    return box;
}

void drawCheckBox(QPainter* painter, const QStyleOption* option)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    const bool partial = option->state & QStyle::State_NoChange;
    const bool focus = option->state & QStyle::State_HasFocus;
    const QRectF box = indicatorRect(option->rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A partly ticked box is filled like a ticked one; the mark drawn below tells them apart.
    QColor fill = (on || partial) ? color::primary : color::background;
    QColor border = (on || partial) ? color::primary : color::controlBorder;
    // Both colours are replaced together, so a disabled box still shows whether it is ticked.
    if (!enabled) {
        fill = (on || partial) ? color::disabledText : color::muted;
        border = (on || partial) ? color::disabledText : color::disabledBorder;
    }
    painter->setPen(QPen(border, 1.0));
    painter->setBrush(fill);
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), corner::small, corner::small);

    painter->setPen(QPen(color::primaryText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // The marks are fractions of the box, so they shrink with it. At a width of 15 the tick goes
    // from (3.9, 7.8) through (6.45, 10.35) to (11.25, 4.95), measured from the box's corner.
    const qreal s = box.width();
    // Tested before `on`, so the dash wins if both states are set.
    if (partial) {
        painter->drawLine(
            QPointF(box.left() + s * 0.28, box.center().y()), QPointF(box.right() - s * 0.28, box.center().y()));
    } else if (on) {
        QPainterPath tick;
        tick.moveTo(box.left() + s * 0.26, box.top() + s * 0.52);
        tick.lineTo(box.left() + s * 0.43, box.top() + s * 0.69);
        tick.lineTo(box.left() + s * 0.75, box.top() + s * 0.33);
        painter->drawPath(tick);
    }
    painter->restore();
    // The focus ring shows on a ticked box as well (a row's "Abwesend" holds
    // the focus after Alt+A ticked it): around the box, a pixel apart.
    if (focus && enabled)
        drawRing(painter, box.adjusted(-3, -3, 3, 3), corner::control);
}

void drawRadioButton(QPainter* painter, const QStyleOption* option)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    const bool focus = option->state & QStyle::State_HasFocus;
    const QRectF box = indicatorRect(option->rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The border of a chosen button and its dot share this colour, so they turn grey together when
    // it is disabled.
    const QColor accent = enabled ? color::primary : color::disabledText;
    const QColor border = on ? accent : (enabled ? color::controlBorder : color::disabledBorder);
    painter->setPen(QPen(border, 1.0));
    painter->setBrush(enabled ? color::background : color::muted);
    painter->drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        // A radius of a quarter of the box makes the dot half as wide as the circle, 7.5 px in a
        // box of 15.
        const qreal r = box.width() * 0.25;
        painter->drawEllipse(box.center(), r, r);
    }
    if (focus && enabled) {
        painter->setPen(QPen(color::focusRing, kFocusRingWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box.adjusted(-2, -2, 2, 2));
    }
    painter->restore();
}

// The focus ring instead of a dotted frame. A button gets it along its
// edge, over its border; a filled button (primary, destructive, a checked
// segment) also a light line inside, so the ring stands apart from the fill.
// Check boxes and radio buttons draw theirs around the indicator.
void drawFocusRing(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    // Check boxes and radio buttons leave here because their own drawing functions already paint a
    // ring from State_HasFocus; without this they would get a second one around the label.
    if (!(option->state & QStyle::State_Enabled) || qobject_cast<const QCheckBox*>(widget)
        || qobject_cast<const QRadioButton*>(widget))
        return;
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Taken from the button itself, not from option->rect, so the ring lies on the edge
        // whatever focus rectangle was asked for.
        const QRectF edge(button->rect());
        // For a segment it is enough that the property is set at all, whatever its value; it
        // counts as filled while it is checked. The light line is moved in by one ring width, with
        // its radius reduced to match, so the two lines lie side by side.
        const QString kind = button->property("kind").toString();
        if (kind == QLatin1String("primary") || kind == QLatin1String("destructive")
            || (button->property("segment").isValid() && button->isChecked()))
            drawRing(painter, edge.adjusted(kFocusRingWidth, kFocusRingWidth, -kFocusRingWidth, -kFocusRingWidth),
                corner::control - kFocusRingWidth, color::primaryText);
        drawRing(painter, edge, corner::control);
        return;
    }
    drawRing(painter, option->rect, corner::control);
}

} // namespace

KladdoraStyle::KladdoraStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // Names this style object, since the style it wraps is Fusion.
    setObjectName(QStringLiteral("kladdora"));
}

// Elements handled here return without reaching Fusion, except the item view row, which is painted
// by Fusion first and then covered where needed.
void KladdoraStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorSpinDown:
    case PE_IndicatorSpinUp:
    case PE_IndicatorSpinMinus:
    case PE_IndicatorSpinPlus: {
        const bool enabled = option->state & State_Enabled;
        drawChevron(painter, option->rect, arrowOf(element), enabled ? color::mutedText : color::disabledText);
        return;
    }
    case PE_IndicatorCheckBox:
    // Ticks inside lists and tables look like real check boxes, as both go through one function.
    case PE_IndicatorItemViewItemCheck:
        drawCheckBox(painter, option);
        return;
    case PE_IndicatorRadioButton:
        drawRadioButton(painter, option);
        return;
    case PE_PanelItemViewRow:
        // The base goes first so that the hover colour lies over the row's own background. The
        // view paints this panel before its delegate paints the cell, so the contents stay on top.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The whole row under the pointer, in every cell of a table.
        if (const auto* table = qobject_cast<const QTableView*>(widget)) {
            // The table asks for this panel cell by cell. Each cell compares the row at its own
            // middle with the stored one, so together the cells of that row form an unbroken band.
            // rowAt() expects viewport coordinates, which option->rect has, and allows for
            // scrolling.
            const QVariant hovered = table->property(kHoverRow);
            if (hovered.isValid() && hovered.toInt() >= 0 && (option->state & State_Enabled)
                && table->rowAt(option->rect.center().y()) == hovered.toInt())
                painter->fillRect(option->rect, color::subtle);
        }
        return;
    case PE_FrameFocusRect:
        drawFocusRing(option, painter, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KladdoraStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Fields drawn here change their border under the pointer.
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (auto* table = qobject_cast<QTableView*>(widget)) {
        // Without tracking, move events would arrive only while a mouse button is held down.
        table->viewport()->setMouseTracking(true);
        // Mouse events go to the viewport, not to the table, so the filter sits there. Polishing a
        // table again is harmless, as Qt moves an installed filter to the front instead of adding
        // it twice.
        table->viewport()->installEventFilter(this);
    }
    // The style sheet layer computes a spin box's size without asking this
    // style; it gets the height of a one-line input here.
    if (qobject_cast<QAbstractSpinBox*>(widget) && widget->minimumHeight() < fieldHeight(widget->fontMetrics()))
        widget->setMinimumHeight(fieldHeight(widget->fontMetrics()));
}

void KladdoraStyle::unpolish(QWidget* widget)
{
    if (auto* table = qobject_cast<QTableView*>(widget)) {
        table->viewport()->removeEventFilter(this);
        // An invalid value removes the property, so no row stays marked for a style set later.
        table->setProperty(kHoverRow, QVariant());
    }
    QProxyStyle::unpolish(widget);
}

// Watches without consuming: the event goes on to the base class at the end, so the table still
// reacts to it.
bool KladdoraStyle::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Leave || type == QEvent::HoverLeave) {
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* table = viewport ? qobject_cast<QTableView*>(viewport->parentWidget()) : nullptr;
        // Makes sure the event comes from the table's viewport and not from some other child
        // widget of a table.
        if (table && table->viewport() == viewport) {
            // Stays -1 when the pointer leaves, and rowAt() also returns -1 below the last row, so
            // both cases clear the highlight.
            int row = -1;
            if (type == QEvent::MouseMove)
                row = table->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
            // Repaints when the row has changed, not at each move within it. The whole viewport is
            // updated because the old and the new row both change, across all columns.
            auto setHoverRow = [row](QTableView* view) {
                const QVariant old = view->property(kHoverRow);
                if (!old.isValid() || old.toInt() != row) {
                    view->setProperty(kHoverRow, row);
                    view->viewport()->update();
                }
            };
            // The peer gets the same row number, so linked tables must list the same rows in the
            // same order. It is written to directly and not through an event, so two tables that
            // name each other do not set off a loop.
            setHoverRow(table);
            // A table without a peer yields a null pointer here and is passed over.
            if (auto* peer = qobject_cast<QTableView*>(table->property(kHoverPeer).value<QObject*>()))
                setHoverRow(peer);
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

// Both tables must exist. The link works in both directions, so one call per pair is enough.
void shareRowHover(QTableView* first, QTableView* second)
{
    // Stored as QObject*, the type eventFilter() reads back.
    first->setProperty(kHoverPeer, QVariant::fromValue<QObject*>(second));
    second->setProperty(kHoverPeer, QVariant::fromValue<QObject*>(first));
    // Whichever goes first is forgotten by the other.
    QObject::connect(first, &QObject::destroyed, second, [second] { second->setProperty(kHoverPeer, QVariant()); });
    // The receiver is the table that the lambda writes to, so Qt drops the connection when that
    // table goes first.
    QObject::connect(second, &QObject::destroyed, first, [first] { first->setProperty(kHoverPeer, QVariant()); });
}

void KladdoraStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        // The cast gives null for an option of another type; the control then falls through to
        // Fusion at the end.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            // The field comes first because its fill would cover the chevron. Parts that are not
            // asked for are skipped.
            if (combo->subControls & SC_ComboBoxFrame)
                drawField(painter, option, widget);
            if (combo->subControls & SC_ComboBoxArrow) {
                // The rectangle comes from the same function that Qt uses for finding the part
                // under the pointer, and it is already mirrored for right-to-left layouts.
                const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
                drawChevron(painter, arrow, Qt::DownArrow,
                    (option->state & State_Enabled) ? color::mutedText : color::disabledText);
            }
            return;
        }
    }
    if (control == CC_SpinBox) {
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            if (spin->frame && (spin->subControls & SC_SpinBoxFrame))
                drawField(painter, option, widget);
            if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
                return;
            const struct {
                SubControl control;
                Qt::ArrowType arrow;
                QAbstractSpinBox::StepEnabledFlag step;
            } buttons[] = {{SC_SpinBoxUp, Qt::UpArrow, QAbstractSpinBox::StepUpEnabled},
                {SC_SpinBoxDown, Qt::DownArrow, QAbstractSpinBox::StepDownEnabled}};
            for (const auto& button : buttons) {
                if (!(spin->subControls & button.control))
                    continue;
                const QRect rect = subControlRect(CC_SpinBox, option, button.control, widget);
                // Decided per button: in a range from 0 to 10 with the value at 10, the up arrow
                // is grey and the down arrow still works.
                const bool enabled = (option->state & State_Enabled) && (spin->stepEnabled & button.step);
                // activeSubControls names the part in use, so just that button is highlighted and
                // not both.
                if (enabled && (spin->activeSubControls & button.control)
                    && (option->state & (State_MouseOver | State_Sunken))) {
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing);
                    painter->setPen(Qt::NoPen);
                    painter->setBrush((option->state & State_Sunken) ? color::pressed : color::hover);
                    painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), corner::small, corner::small);
                    painter->restore();
                }
                QRectF chevron(rect);
                // Caps the strip at 10 px and centres it in the button. The extra pixel above and
                // below then helps low buttons: one 6 px high gets a chevron of 6 instead of 4,
                // while taller ones reach the full 8.
                chevron.setHeight(std::min<qreal>(rect.height(), 10));
                chevron.moveCenter(QRectF(rect).center());
                drawChevron(painter, chevron.adjusted(0, -1, 0, 1), button.arrow,
                    enabled ? color::mutedText : color::disabledText);
            }
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Places the parts for painting and for mouse clicks alike. They are worked out for a
// left-to-right layout, and visualRect() mirrors them inside the control when the direction is
// reversed.
QRect KladdoraStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl sub, const QWidget* widget) const
{
    const QRect r = option->rect;
    if (control == CC_ComboBox) {
        switch (sub) {
        case SC_ComboBoxFrame:
            return r;
        case SC_ComboBoxArrow:
            // In a box 200 px wide right() is 199, so the arrow covers 170 to 199 and the edit
            // field ends at 169, right before it.
            return visualRect(
                option->direction, r, QRect(r.right() - kButtonWidth + 1, r.top(), kButtonWidth, r.height()));
        case SC_ComboBoxEditField:
            return visualRect(option->direction, r, r.adjusted(kFieldPaddingX + 1, 1, -kButtonWidth, -1));
        case SC_ComboBoxListBoxPopup:
            return r;
        default:
            break;
        }
    }
    if (control == CC_SpinBox) {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        // An option of another type counts as having buttons, so the room for them is kept.
        const bool buttons = !spin || spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        const int buttonWidth = buttons ? kSpinButtonWidth : 0;
        // At a height of 36 the up button covers rows 3 to 17 and the down button 18 to 32: they
        // meet in the middle and stay 3 px from the edges. At 37 the extra row goes to the down
        // button.
        const int half = r.height() / 2;
        switch (sub) {
        case SC_SpinBoxFrame:
            return r;
        case SC_SpinBoxUp:
            // In a field 200 px wide the button covers columns 178 to 197, which leaves two
            // columns free at the edge for the border.
            return buttons ? visualRect(
                       option->direction, r, QRect(r.right() - buttonWidth - 1, r.top() + 3, buttonWidth, half - 3))
                           : QRect();
        case SC_SpinBoxDown:
            return buttons ? visualRect(option->direction, r,
                       QRect(r.right() - buttonWidth - 1, r.top() + half, buttonWidth, r.height() - half - 3))
                           : QRect();
        case SC_SpinBoxEditField:
            // With buttons, 24 px are taken off, so the text ends at column 175 of 200, two
            // columns before them. Without buttons the right margin equals the left one.
            return visualRect(option->direction, r,
                r.adjusted(kFieldPaddingX + 1, 1, -(buttonWidth + (buttons ? 4 : kFieldPaddingX + 1)), -1));
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize KladdoraStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    if (type == CT_ComboBox || type == CT_SpinBox) {
        // As tall as a one-line input.
        const QFontMetrics metrics = option ? option->fontMetrics : QFontMetrics(QFont());
        // Must cover what subControlRect() takes away from the edit field, or texts would be cut
        // off. A combo box gets one pixel more than that and a spin box with buttons three.
        const int extra
            = type == CT_ComboBox ? kFieldPaddingX + 2 + kButtonWidth : kFieldPaddingX + 2 + kSpinButtonWidth + 6;
        // The height of the contents is ignored, so these controls line up with other one-line
        // inputs in the same font.
        return QSize(contents.width() + extra, fieldHeight(metrics));
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int KladdoraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // Reports the indicator with its ring, so layouts keep that room free; indicatorRect()
        // then centres the smaller box in it.
        return kIndicatorSize;
    // The margin around the box is (22 - 16) / 2 = 3, so the spacing returned is 5.
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        // 8 px from the box to the text; the indicator's room for the ring
        // takes the rest.
        return 8 - (kIndicatorSize - kIndicatorBox) / 2;
    case PM_HeaderMargin:
        // Header sections sized to their contents leave room for the style
        // sheet's padding, so their texts are not cut off.
        return 8;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KladdoraStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ComboBox_Popup:
        // A plain list below the field instead of a menu over it.
        return 0;
    // Standard buttons in dialogs, such as OK and Cancel, show their text without an icon.
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace kladdora::theme
