// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/grade_badges.h"

#include "ui/theme/theme.h"

#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kladdora {

namespace {

// Paints a list of badges in one widget and turns mouse and key input back into exam ids.
// setBadges measures each text once into widths_, and layoutFor turns those widths into rectangles
// for a given width. Painting, hit testing, size hints and tooltips all go through that layout, so
// they agree on where a badge lies. Rectangles, widths_ and badges_ share one index, which
// current_ and hovered_ use too.
int badgeHeight()
{
    return theme::scaled(GradeBadges::kBadgeHeight);
}
constexpr int kPadding = 7;
constexpr int kGap = 4;
constexpr int kMinWidth = 28;

// How wide `text` is drawn in `font`. A student screen measures hundreds of
// badges with a handful of different texts ("2-", "abw."), in one font.
int textWidth(const QFont& font, const QString& text)
{
    // The font by its key: a QFont kept past the application's end would
    // outlive the font engines it points to.
    static QString measuredFont;
    static QHash<QString, int> widths;
    // The cached widths hold for one font only, so a different key empties them before the lookup.
    if (const QString key = font.key(); key != measuredFont) {
        measuredFont = key;
        widths.clear();
    }
    auto found = widths.constFind(text);
    if (found == widths.constEnd())
        found = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return *found;
}

} // namespace

GradeBadges::GradeBadges(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gradeBadges"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void GradeBadges::setBadges(const QList<Badge>& badges)
{
    if (badges == badges_)
        return;
    badges_ = badges;
    // Keeps the keyboard position inside the new list: position 4 becomes 2 when three badges
    // remain, and 0 when none do.
    current_ = std::clamp(current_, 0, std::max(0, int(badges_.size()) - 1));
    hovered_ = -1;
    setFocusPolicy(badges_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    const QFont font = badgeFont();
    widths_.clear();
    // Padding counts on both sides: a text 20 wide gives 34, one 10 wide gives 24 and is raised to
    // 28.
    for (const Badge& badge : badges_)
        widths_.append(std::max(kMinWidth, textWidth(font, badge.text) + 2 * kPadding));
    // The cached height was computed from the old widths, so it must be dropped before layouts ask
    // again.
    cachedWidth_ = -1;
    QStringList described;
    for (const Badge& badge : badges_)
        described << badge.tip + QStringLiteral(": ") + badge.text;
    setAccessibleName(described.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

QFont GradeBadges::badgeFont() const
{
    QFont small = font();
    small.setPixelSize(theme::scaled(12));
    small.setWeight(QFont::DemiBold);
    return small;
}

// Fills rows from left to right. With width 100 and three badges of 34, the first two start at 0
// and 38; the third would end at 76 + 34 = 110 and moves to the next row.
QList<QRect> GradeBadges::layoutFor(int width) const
{
    QList<QRect> rects;
    rects.reserve(widths_.size());
    int x = 0;
    int y = 0;
    for (const int w : widths_) {
        // The test for x > 0 lets a badge wider than the whole row stay at the row's start instead
        // of leaving an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += badgeHeight() + kGap;
        }
        rects.append(QRect(x, y, w, badgeHeight()));
        x += w + kGap;
    }
    return rects;
}

QRect GradeBadges::badgeRect(int index) const
{
    const QList<QRect> rects = layoutFor(width());
    return index >= 0 && index < rects.size() ? rects[index] : QRect();
}

// Gives -1 in the gaps between badges as well as beyond the last one.
int GradeBadges::badgeAt(const QPoint& position) const
{
    const QList<QRect> rects = layoutFor(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(position))
            return i;
    }
    return -1;
}

QSize GradeBadges::sizeHint() const
{
    // The largest widget width keeps the badges in one row, so the hint is the unwrapped size.
    const QList<QRect> rects = layoutFor(QWIDGETSIZE_MAX);
    return {rects.isEmpty() ? 0 : rects.last().right() + 1, badgeHeight()};
}

QSize GradeBadges::minimumSizeHint() const
{
    return {kMinWidth, badgeHeight()};
}

int GradeBadges::heightForWidth(int width) const
{
    // Layouts ask again and again while they settle.
    if (width != cachedWidth_) {
        const QList<QRect> rects = layoutFor(width);
        cachedWidth_ = width;
        // QRect::bottom() is the last row of pixels inside, hence the 1. An empty strip still
        // takes the height of one row.
        cachedHeight_ = rects.isEmpty() ? badgeHeight() : rects.last().bottom() + 1;
    }
    return cachedHeight_;
}

bool GradeBadges::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = badgeAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), badges_[index].tip, this, badgeRect(index));
        else
            QToolTip::hideText();
        // The event counts as handled even between badges, where an open tooltip is hidden.
        return true;
    }
    return QWidget::event(event);
}

void GradeBadges::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(badgeFont());
    const QList<QRect> rects = layoutFor(width());
    for (int i = 0; i < rects.size(); ++i) {
        // Half a pixel inwards puts a pen of width 1 on pixel centres, so the outline stays sharp
        // and inside the badge.
        const QRectF box = QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = hasFocus() && i == current_;
        painter.setPen(
            QPen(focused ? theme::color::focusRing : theme::color::border, focused ? theme::kFocusRingWidth : 1));
        painter.setBrush(i == hovered_ ? theme::color::muted : theme::color::background);
        painter.drawRoundedRect(box, theme::corner::control, theme::corner::control);
        // The outline's pen would otherwise colour the text too.
        painter.setPen(theme::color::text);
        painter.drawText(rects[i], Qt::AlignCenter, badges_[i].text);
    }
}

void GradeBadges::mouseMoveEvent(QMouseEvent* event)
{
    const int index = badgeAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another badge or a gap, not on each move.
    if (index != hovered_) {
        hovered_ = index;
        setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void GradeBadges::leaveEvent(QEvent*)
{
    hovered_ = -1;
    update();
}

void GradeBadges::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? badgeAt(event->position().toPoint()) : -1;
    if (index < 0)
        return;
    // A click also moves the keyboard position, so the arrow keys go on from the clicked badge.
    current_ = index;
    emit opened(badges_[index].examId);
}

void GradeBadges::keyPressEvent(QKeyEvent* event)
{
    // Past this check current_ is a valid index, which the Enter and Space branch relies on.
    if (badges_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int next = current_ + (event->key() == Qt::Key_Left ? -1 : 1);
        // The ends do not wrap around: Left on the first badge changes nothing, but the key is
        // still consumed.
        if (next >= 0 && next < badges_.size()) {
            current_ = next;
            update();
            QToolTip::showText(mapToGlobal(badgeRect(current_).bottomLeft()), badges_[current_].tip, this);
        }
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit opened(badges_[current_].examId);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace kladdora
