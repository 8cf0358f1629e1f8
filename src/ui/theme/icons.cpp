// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QtMath>

#include <functional>
#include <utility>

namespace kladdora::icons {

namespace {

// Turns short drawing routines on a 24-unit grid into QIcon objects that render on demand. An icon
// function hands its routine to drawn(), which wraps it in a DrawnIconEngine; that engine scales
// the painter, sets the pen and then runs the routine, so the routines hold nothing but shapes.
// TextGapIconEngine wraps a finished icon and forwards the painting to it. A direct call to an
// icon function builds a new engine with no pixmaps yet, while shared() looks the icon up by
// function and colour, so that many buttons use one engine and its rendered pixmaps.
constexpr int kButtonIconSize = 16;
// The painting in TextGapIconEngine and the size from buttonIconSize() both rest on this gap; if
// they disagreed, the icon would no longer come out 16 units wide.
constexpr int kTextGap = 4;
constexpr qreal kDisabledOpacity = 0.4;

using Drawing = std::function<void(QPainter&)>;

// Paints a drawing made on a 24 × 24 grid into whatever rectangle and at
// whatever device pixel ratio it is asked for.
class DrawnIconEngine : public QIconEngine {
public:
    // The drawing is kept for the engine's whole life and run again for each new rendering, so it
    // must not hold references to anything shorter-lived. The lambdas below capture nothing.
    DrawnIconEngine(QColor color, Drawing drawing)
        : color_(std::move(color))
        , drawing_(std::move(drawing))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // A disabled button shows its icon faded, like its text.
        QColor color = color_;
        // The alpha is multiplied, not replaced, so a translucent colour fades in proportion: 1.0
        // becomes 0.4 and 0.5 becomes 0.2.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * kDisabledOpacity);
        // The shorter side decides, so the square grid is centred and not stretched. A rectangle
        // of 20 × 16 gives a side of 16 and a shift of 2 to the right.
        const qreal side = qMin(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Moving comes before scaling because the offset is in the units of `rect`; the other way
        // round it would be scaled as well.
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 24.0, side / 24.0);
        // Thinner strokes for big icons keep them from looking heavy.
        const qreal stroke = side >= 32 ? 1.5 : 2.0;
        // The width is in grid units and grows with the painter's scale: 2.0 at a side of 16 comes
        // out about 1.33 wide, 1.5 at a side of 48 comes out 3 wide.
        painter->setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        // The drawing finds this pen, no brush and grid coordinates from 0 to 24. It may change
        // the painter freely, since the restore below undoes that for the caller.
        drawing_(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Styles ask for the pixmap on every paint; one icon shared by many
        // buttons is drawn once per size and mode.
        for (const Rendered& rendered : std::as_const(rendered_)) {
            // The state is left out of the comparison because paint() ignores it. Colour and
            // drawing stay the same after construction, so a kept pixmap does not go stale.
            if (rendered.size == size && rendered.mode == mode && rendered.scale == scale)
                return rendered.pixmap;
        }
        // The pixmap is measured in device pixels: 16 × 16 at a scale of 1.5 gives 24 × 24.
        QPixmap pixmap(size * scale);
        // A new pixmap has undefined contents, so it has to be cleared before an icon with empty
        // areas is drawn on it.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and copied below.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size * scale), mode, state);
        }
        // Set after painting on purpose: with the ratio already in place the painter would scale
        // its coordinates by it, on top of the rectangle that is already `size * scale`.
        pixmap.setDevicePixelRatio(scale);
        // Once the list is full nothing is thrown out; a further size or mode is simply drawn anew
        // at each request.
        if (rendered_.size() < kRenderedKept)
            rendered_.append({size, mode, scale, pixmap});
        return pixmap;
    }

    // Any size can be drawn, so the requested one is reported as it is.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy starts with an empty list of pixmaps and belongs to the caller.
    QIconEngine* clone() const override { return new DrawnIconEngine(color_, drawing_); }
    QString key() const override { return QStringLiteral("kladdoraDrawn"); }

private:
    struct Rendered {
        QSize size;
        QIcon::Mode mode;
        qreal scale;
        QPixmap pixmap;
    };
    // Enough for the sizes and modes one icon is shown in.
    static constexpr qsizetype kRenderedKept = 8;

    QColor color_;
    Drawing drawing_;
    QList<Rendered> rendered_;
};

// Paints another icon at one end of a rectangle that is wider by the gap
// between an icon and the text of its button: at the left end when the text
// follows the icon, at the right end when the icon follows the text.
class TextGapIconEngine : public QIconEngine {
public:
    explicit TextGapIconEngine(QIcon icon, bool gapBefore = false)
        : icon_(std::move(icon))
        , gapBefore_(gapBefore)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A rectangle of 20 × 16 leaves 16 beside the gap, so the side is 16. At 18 × 16 it
        // shrinks to 14 to keep the gap, and below a width of 4 it is held at 0 instead of turning
        // negative.
        const int side = qMin(rect.height(), qMax(0, rect.width() - kTextGap));
        // QRect::right() is the last column inside the rectangle, hence the + 1. With x = 0 and a
        // width of 20 the icon starts at 19 + 1 - 16 = 4, just after the gap.
        const int x = gapBefore_ ? rect.right() + 1 - side : rect.x();
        icon_.paint(painter, QRect(x, rect.y() + (rect.height() - side) / 2, side, side), Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Nothing is kept here, so each request paints the wrapped icon again.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            // Unlike DrawnIconEngine, the painter is scaled and the rectangle stays in logical
            // units, because the gap is a fixed number of those: at a scale of 2 it covers 8
            // device pixels.
            painter.scale(scale, scale);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copied QIcon is implicitly shared, so both engines paint through the same wrapped icon.
    QIconEngine* clone() const override { return new TextGapIconEngine(icon_, gapBefore_); }
    QString key() const override { return QStringLiteral("kladdoraTextGap"); }

private:
    QIcon icon_;
    bool gapBefore_;
};

QIcon drawn(const QColor& color, Drawing drawing)
{
    // QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new DrawnIconEngine(color, std::move(drawing)));
}

// The column ends at x = 9, which leaves 9 to 21 for the arrow that sidebarCollapse() and
// sidebarExpand() add.
void panel(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.drawLine(QPointF(9, 3), QPointF(9, 21));
}

// Most of a circle, open at the upper left, where an arrow points back.
void turningBack(QPainter& p)
{
    // drawArc() counts in sixteenths of a degree, from three o'clock and anticlockwise. Starting
    // at 150° and sweeping 300° clockwise ends at 210°, which leaves a gap of 60°. The arrow's
    // corner at (3, 8) lies close to the start of the arc at about (4.2, 7.5).
    p.drawArc(QRectF(3, 3, 18, 18), 150 * 16, -300 * 16);
    QPainterPath arrow;
    arrow.moveTo(3, 3);
    arrow.lineTo(3, 8);
    arrow.lineTo(8, 8);
    p.drawPath(arrow);
}

} // namespace

// Needs the wider size from buttonIconSize(): asked for 16 × 16, the engine would take the gap out
// of the icon and draw it 12 wide.
QIcon withTextGap(const QIcon& icon)
{
    return QIcon(new TextGapIconEngine(icon));
}

QIcon withTextGapBefore(const QIcon& icon)
{
    return QIcon(new TextGapIconEngine(icon, true));
}

// Gives 20 × 16, so that a full 16 × 16 square remains beside the gap.
QSize buttonIconSize()
{
    return QSize(kButtonIconSize + kTextGap, kButtonIconSize);
}

QIcon unlock(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        // Body.
        p.drawRoundedRect(QRectF(3, 11, 18, 11), 2, 2);
        // Shackle: up from the left side of the body and over the top,
        // stopping short of the body on the right, as if just opened.
        QPainterPath shackle;
        shackle.moveTo(7, 11);
        shackle.lineTo(7, 7);
        // arcTo() takes whole degrees, not sixteenths. The arc begins at 180°, which is (7, 7),
        // the point already reached, so no extra line appears. After 168° clockwise it ends at
        // 12°, near (16.9, 6).
        shackle.arcTo(QRectF(7, 2, 10, 10), 180, -168);
        p.drawPath(shackle);
    });
}

QIcon sidebarCollapse(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        panel(p);
        QPainterPath arrow;
        // The tip at x = 13 lies left of both ends at 16, so the arrow points at the column; in
        // sidebarExpand() the tip lies right of its ends.
        arrow.moveTo(16, 15);
        arrow.lineTo(13, 12);
        arrow.lineTo(16, 9);
        p.drawPath(arrow);
    });
}

QIcon sidebarExpand(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        panel(p);
        QPainterPath arrow;
        arrow.moveTo(14, 9);
        arrow.lineTo(17, 12);
        arrow.lineTo(14, 15);
        p.drawPath(arrow);
    });
}

QIcon plus(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
    });
}

QIcon trash(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(3, 6), QPointF(21, 6));
        QPainterPath bin;
        // The path starts and ends on the rim line at y = 6 and stays open, since that line
        // already closes it.
        bin.moveTo(19, 6);
        bin.lineTo(19, 20);
        // The control point is the sharp corner itself, (19, 22), which rounds it over two units.
        // The other outlines with quadTo() corners follow the same pattern.
        bin.quadTo(19, 22, 17, 22);
        bin.lineTo(7, 22);
        bin.quadTo(5, 22, 5, 20);
        bin.lineTo(5, 6);
        p.drawPath(bin);
        QPainterPath lid;
        lid.moveTo(8, 6);
        lid.lineTo(8, 4);
        lid.quadTo(8, 2, 10, 2);
        lid.lineTo(14, 2);
        lid.quadTo(16, 2, 16, 4);
        lid.lineTo(16, 6);
        p.drawPath(lid);
        p.drawLine(QPointF(10, 11), QPointF(10, 17));
        p.drawLine(QPointF(14, 11), QPointF(14, 17));
    });
}

QIcon arrowLeft(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        // The head is one path through the tip, so the pen joins its two strokes with a round
        // corner. arrowRight() mirrors these coordinates with x becoming 24 - x.
        QPainterPath head;
        head.moveTo(12, 5);
        head.lineTo(5, 12);
        head.lineTo(12, 19);
        p.drawPath(head);
    });
}

QIcon arrowRight(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        QPainterPath head;
        head.moveTo(12, 5);
        head.lineTo(19, 12);
        head.lineTo(12, 19);
        p.drawPath(head);
    });
}

// These are the coordinates of arrowLeft() with x and y exchanged; arrowDown() mirrors them with y
// becoming 24 - y.
QIcon arrowUp(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(12, 19), QPointF(12, 5));
        QPainterPath head;
        head.moveTo(5, 12);
        head.lineTo(12, 5);
        head.lineTo(19, 12);
        p.drawPath(head);
    });
}

QIcon arrowDown(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        QPainterPath head;
        head.moveTo(5, 12);
        head.lineTo(12, 19);
        head.lineTo(19, 12);
        p.drawPath(head);
    });
}

QIcon settings(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        // A wheel of eight teeth around a hub.
        constexpr int kTeeth = 8;
        constexpr qreal kOuter = 9.5;
        constexpr qreal kInner = 7.2;
        QPainterPath wheel;
        for (int i = 0; i < kTeeth; ++i) {
            // A step is 45°. The first tooth has its top from -9.9° to 9.9° on the outer radius,
            // the valley runs from 14.4° to 30.6° on the inner one, and the next tooth begins at
            // 35.1°. The angles between are the slanted flanks.
            const qreal step = 360.0 / kTeeth;
            const qreal a0 = i * step - step * 0.22;
            const qreal a1 = i * step + step * 0.22;
            const qreal b0 = i * step + step * 0.32;
            const qreal b1 = (i + 1) * step - step * 0.32;
            const auto at = [](qreal radius, qreal degrees) {
                const qreal r = qDegreesToRadians(degrees);
                return QPointF(12 + radius * qCos(r), 12 + radius * qSin(r));
            };
            // The first point has to open the path; a lineTo() on an empty path would start from
            // (0, 0).
            if (i == 0)
                wheel.moveTo(at(kOuter, a0));
            else
                wheel.lineTo(at(kOuter, a0));
            wheel.lineTo(at(kOuter, a1));
            wheel.lineTo(at(kInner, b0));
            wheel.lineTo(at(kInner, b1));
        }
        // Joins the last valley to the first tooth, so the outline has no loose ends.
        wheel.closeSubpath();
        p.drawPath(wheel);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

QIcon notebook(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        // Two pages meeting at the spine.
        QPainterPath left;
        left.moveTo(12, 7);
        left.cubicTo(10, 5.5, 7, 5, 3, 5);
        left.lineTo(3, 18);
        left.cubicTo(7, 18, 10, 18.5, 12, 20);
        p.drawPath(left);
        QPainterPath right;
        // The right page is the left one with x becoming 24 - x; both meet the spine at (12, 7)
        // and (12, 20), so a change to one needs the same change in the other.
        right.moveTo(12, 7);
        right.cubicTo(14, 5.5, 17, 5, 21, 5);
        right.lineTo(21, 18);
        right.cubicTo(17, 18, 14, 18.5, 12, 20);
        p.drawPath(right);
        p.drawLine(QPointF(12, 7), QPointF(12, 20));
        // A few lines of writing on the right page.
        p.drawLine(QPointF(15, 9.5), QPointF(18, 9));
        p.drawLine(QPointF(15, 12.5), QPointF(18, 12));
    });
}

QIcon bookmark(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        // A ribbon with rounded upper corners and a notch at the bottom.
        QPainterPath ribbon;
        ribbon.moveTo(6, 21);
        ribbon.lineTo(6, 5);
        ribbon.quadTo(6, 3, 8, 3);
        ribbon.lineTo(16, 3);
        ribbon.quadTo(18, 3, 18, 5);
        ribbon.lineTo(18, 21);
        ribbon.lineTo(12, 16.5);
        // Draws the second half of the notch, from (12, 16.5) back to the start at (6, 21).
        ribbon.closeSubpath();
        p.drawPath(ribbon);
    });
}

QIcon pencil(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        QPainterPath body;
        body.moveTo(17, 3);
        body.lineTo(21, 7);
        body.lineTo(8, 20);
        body.lineTo(3, 21);
        body.lineTo(4, 16);
        body.closeSubpath();
        p.drawPath(body);
        // Both ends lie on the long edges of the body, where x + y is 20 and 28, so this line has
        // to move with the body.
        p.drawLine(QPointF(14.5, 5.5), QPointF(18.5, 9.5));
    });
}

QIcon report(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        QPainterPath sheet;
        sheet.moveTo(14, 2);
        sheet.lineTo(6, 2);
        sheet.quadTo(4, 2, 4, 4);
        sheet.lineTo(4, 20);
        sheet.quadTo(4, 22, 6, 22);
        sheet.lineTo(18, 22);
        sheet.quadTo(20, 22, 20, 20);
        sheet.lineTo(20, 8);
        // The closing line from (20, 8) to (14, 2) is the cut corner; the fold below starts and
        // ends at the same two points.
        sheet.closeSubpath();
        p.drawPath(sheet);
        QPainterPath fold;
        fold.moveTo(14, 2);
        fold.lineTo(14, 8);
        fold.lineTo(20, 8);
        p.drawPath(fold);
        p.drawLine(QPointF(8, 13), QPointF(16, 13));
        p.drawLine(QPointF(8, 17), QPointF(16, 17));
    });
}

QIcon printer(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        // The paper tray on top, the body, and the printed sheet in front.
        QPainterPath tray;
        tray.moveTo(6, 9);
        tray.lineTo(6, 2);
        tray.lineTo(18, 2);
        tray.lineTo(18, 9);
        p.drawPath(tray);
        QPainterPath body;
        // With no brush, a shape in front hides nothing behind it. The body is therefore left open
        // between x = 6 and x = 18 at the bottom, where the sheet passes.
        body.moveTo(6, 18);
        body.lineTo(4, 18);
        body.quadTo(2, 18, 2, 16);
        body.lineTo(2, 11);
        body.quadTo(2, 9, 4, 9);
        body.lineTo(20, 9);
        body.quadTo(22, 9, 22, 11);
        body.lineTo(22, 16);
        body.quadTo(22, 18, 20, 18);
        body.lineTo(18, 18);
        p.drawPath(body);
        p.drawRect(QRectF(6, 14, 12, 8));
    });
}

QIcon calendarPlus(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 18), 2, 2);
        p.drawLine(QPointF(16, 2), QPointF(16, 6));
        p.drawLine(QPointF(8, 2), QPointF(8, 6));
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(12, 13), QPointF(12, 19));
        p.drawLine(QPointF(9, 16), QPointF(15, 16));
    });
}

QIcon history(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        turningBack(p);
        QPainterPath hands;
        // The hands meet at (12, 12), the centre of the arc that turningBack() draws.
        hands.moveTo(12, 7);
        hands.lineTo(12, 12);
        hands.lineTo(16, 14);
        p.drawPath(hands);
    });
}

QIcon restore(const QColor& color)
{
    return drawn(color, turningBack);
}

QIcon alert(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        QPainterPath triangle;
        triangle.moveTo(10.3, 3.9);
        triangle.lineTo(2.2, 18);
        triangle.quadTo(1.4, 20, 3.6, 20);
        triangle.lineTo(20.4, 20);
        triangle.quadTo(22.6, 20, 21.8, 18);
        triangle.lineTo(13.7, 3.9);
        // The curve over the top returns to the starting point and so closes the triangle.
        triangle.quadTo(12, 1.6, 10.3, 3.9);
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
    });
}

QIcon image(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.drawEllipse(QPointF(9, 9), 2, 2);
        QPainterPath hill;
        // The slope starts on the right edge of the frame and ends on its lower edge.
        hill.moveTo(21, 15);
        hill.lineTo(16, 10);
        hill.lineTo(5, 21);
        p.drawPath(hill);
    });
}

QIcon dice(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        // The pips: with the round cap, a point is a dot.
        for (const QPointF& pip : {QPointF(8, 8), QPointF(16, 8), QPointF(12, 12), QPointF(8, 16), QPointF(16, 16)})
            p.drawPoint(pip);
    });
}

QIcon clipboardList(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        QPainterPath board;
        // The top edge is left open from x = 8 to x = 16, where the clip sits.
        board.moveTo(16, 4);
        board.lineTo(18, 4);
        board.quadTo(20, 4, 20, 6);
        board.lineTo(20, 20);
        board.quadTo(20, 22, 18, 22);
        board.lineTo(6, 22);
        board.quadTo(4, 22, 4, 20);
        board.lineTo(4, 6);
        board.quadTo(4, 4, 6, 4);
        board.lineTo(8, 4);
        p.drawPath(board);
        p.drawRoundedRect(QRectF(8, 2, 8, 4), 1, 1);
        p.drawLine(QPointF(8, 11), QPointF(16, 11));
        p.drawLine(QPointF(8, 15), QPointF(16, 15));
        p.drawLine(QPointF(8, 19), QPointF(13, 19));
    });
}

QIcon lock(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 11, 18, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(7, 11);
        shackle.lineTo(7, 7);
        // A full half circle ends at (17, 7), and the line after it brings the shackle down to the
        // body; unlock() stops the arc 12° earlier and leaves that line out.
        shackle.arcTo(QRectF(7, 2, 10, 10), 180, -180);
        shackle.lineTo(17, 11);
        p.drawPath(shackle);
    });
}

namespace {

// The open tray of the upload and download icons.
void tray(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3, 15);
    path.lineTo(3, 19);
    path.quadTo(3, 21, 5, 21);
    path.lineTo(19, 21);
    path.quadTo(21, 21, 21, 19);
    path.lineTo(21, 15);
    p.drawPath(path);
}

} // namespace

QIcon upload(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        tray(p);
        // The shaft is the same in upload() and download(); the place of the head alone gives the
        // direction, with its tip at y = 3 here and at y = 15 there.
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        QPainterPath head;
        head.moveTo(7, 8);
        head.lineTo(12, 3);
        head.lineTo(17, 8);
        p.drawPath(head);
    });
}

QIcon download(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        tray(p);
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        QPainterPath head;
        head.moveTo(7, 10);
        head.lineTo(12, 15);
        head.lineTo(17, 10);
        p.drawPath(head);
    });
}

QIcon refresh(const QColor& color)
{
    return drawn(color, [](QPainter& p) {
        const QRectF circle(4, 4, 16, 16);
        QPainterPath upper;
        // Puts the start of the path on the circle; without it arcTo() would first draw a line
        // from (0, 0).
        upper.arcMoveTo(circle, 160);
        // Runs clockwise from 160° to 30°, near (18.9, 8), where the first head has its corner.
        // The lower arc and its head are the same shapes turned by 180°, from -20° to -150°.
        upper.arcTo(circle, 160, -130);
        p.drawPath(upper);
        QPainterPath lower;
        lower.arcMoveTo(circle, -20);
        lower.arcTo(circle, -20, -130);
        p.drawPath(lower);
        // Arrow heads at the ends of both arcs.
        QPainterPath heads;
        heads.moveTo(19.5, 3.5);
        heads.lineTo(19, 8.5);
        heads.lineTo(14.5, 7.5);
        heads.moveTo(4.5, 20.5);
        heads.lineTo(5, 15.5);
        heads.lineTo(9.5, 16.5);
        p.drawPath(heads);
    });
}

namespace {

// The shared icons, owned by the application, so their pixmaps go before it
// does.
class SharedIcons : public QObject {
public:
    static QIcon icon(QIcon (*draw)(const QColor& color), const QColor& color)
    {
        // The pointer turns null when the application deletes the object, so a later call builds a
        // new table instead of using a dead one. The application has to exist before the first
        // call, because it becomes the owner.
        static QPointer<SharedIcons> shared;
        if (!shared)
            shared = new SharedIcons(QCoreApplication::instance());
        // A plain function pointer identifies the icon, which is why `draw` cannot be a capturing
        // lambda. The colour counts with its alpha, so the same icon in two opacities takes two
        // entries.
        const std::pair key {reinterpret_cast<quintptr>(draw), color.rgba()};
        auto found = shared->icons_.constFind(key);
        if (found == shared->icons_.cend())
            found = shared->icons_.insert(key, draw(color));
        // The caller gets a copy of the QIcon, but copies share the engine and with it the
        // rendered pixmaps.
        return *found;
    }

private:
    using QObject::QObject;

    // Entries stay until the object is deleted, so the table grows by one for each new pair of
    // function and colour.
    QHash<std::pair<quintptr, QRgb>, QIcon> icons_;
};

} // namespace

QIcon shared(QIcon (*draw)(const QColor& color), const QColor& color)
{
    return SharedIcons::icon(draw, color);
}

} // namespace kladdora::icons
