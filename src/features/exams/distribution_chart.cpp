// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/distribution_chart.h"

#include "domain/number_text.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace kladdora {

namespace {

// Draws the six grade counts as bars and answers hover with a tooltip. setCounts stores the
// counts, renews the accessible name and schedules a repaint. Painting and hover both take their
// columns from the current width through column(), so bars, digits and tooltip areas stay aligned
// after a resize. Heights are fixed apart from the digits, whose font decides the size hints.
constexpr int kGrades = 6;
// The area of the bars and their counts; the bars stand on its bottom edge.
constexpr qreal kAreaHeight = 116;
// Leaves 20 of the area's 116 units above the tallest bar for the gap and its count.
constexpr qreal kMaxBarHeight = 96;
constexpr qreal kBarWidth = 24;
constexpr qreal kCornerRadius = 4;
// Between the top of a bar and the baseline of its count.
constexpr qreal kCountGap = 4;
// Between the line under the area and the digits.
constexpr int kDigitsGap = 6;
constexpr int kSmallPixelSize = 12;
constexpr int kMinColumnWidth = 28;

// A bar with rounded upper corners and square lower ones.
QPainterPath barPath(const QRectF& bar)
{
    // A bar lower than the corner radius gets a smaller one: at height 2 the radius is 2, so the
    // curves do not start below the base line.
    const qreal r = std::min({kCornerRadius, bar.height(), bar.width() / 2});
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

DistributionChart::DistributionChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("distributionChart"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Run even for the initial zeros, so that the accessible name exists before the first real
    // counts arrive.
    setCounts(counts_);
}

void DistributionChart::setCounts(const std::array<int, 6>& counts)
{
    counts_ = counts;
    QStringList pairs;
    for (int grade = 1; grade <= kGrades; ++grade)
        pairs << QStringLiteral("%1: %2").arg(grade).arg(counts_[grade - 1]);
    setAccessibleName(pairs.join(QStringLiteral(", ")));
    update();
}

QRectF DistributionChart::column(int grade) const
{
    // Kept fractional, so the six columns fill the whole width: 250 gives about 41.67 each, with
    // no remainder at the right.
    const qreal width = qreal(this->width()) / kGrades;
    return QRectF((grade - 1) * width, 0, width, kAreaHeight);
}

QRectF DistributionChart::barRect(int grade) const
{
    // Guards the array access below; an unknown grade gets an empty rectangle.
    if (grade < 1 || grade > kGrades)
        return {};
    const int largest = *std::max_element(counts_.begin(), counts_.end());
    // Scaled against the largest count, not the sum: with 5 as the largest, a count of 2 is 2 * 96
    // / 5 = 38.4 high. The check avoids dividing by zero when all counts are 0.
    const qreal height = largest > 0 ? counts_[grade - 1] * kMaxBarHeight / largest : 0;
    const QRectF area = column(grade);
    // y grows downwards, so the top is the area's bottom edge less the height.
    return QRectF(area.center().x() - kBarWidth / 2, kAreaHeight - height, kBarWidth, height);
}

QString DistributionChart::toolTipFor(int grade) const
{
    if (grade < 1 || grade > kGrades)
        return {};
    const int count = counts_[grade - 1];
    const int graded = std::accumulate(counts_.begin(), counts_.end(), 0);
    // Without any result there is no share to compute, and the division would be 0 / 0.
    if (graded == 0)
        return QString::number(count);
    return QStringLiteral("%1 (%2)").arg(count).arg(formatShare(double(count) / graded));
}

QFont DistributionChart::smallFont() const
{
    // Starts from the widget's font, so family and weight follow it and just the size is replaced.
    QFont small = font();
    small.setPixelSize(theme::scaled(kSmallPixelSize));
    return small;
}

int DistributionChart::digitsHeight() const
{
    return kDigitsGap + QFontMetrics(smallFont()).height();
}

QSize DistributionChart::sizeHint() const
{
    // The 1 is the base line between the area and the digits. The height equals that of
    // minimumSizeHint, and the fixed vertical policy holds the chart to it.
    return QSize(kGrades * 40, int(kAreaHeight) + 1 + digitsHeight());
}

QSize DistributionChart::minimumSizeHint() const
{
    return QSize(kGrades * kMinColumnWidth, int(kAreaHeight) + 1 + digitsHeight());
}

bool DistributionChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The inverse of column(): at width 240, x = 85 gives 510 / 240 = 2 in whole numbers, so
        // grade 3. A width of 0 is raised to 1 to keep the division valid.
        const int grade = int(help->pos().x() * kGrades / std::max(1, width())) + 1;
        if (grade >= 1 && grade <= kGrades) {
            const QRectF area = column(grade);
            // Qt hides the tip once the mouse leaves this rectangle, so the neighbouring column
            // can show its own.
            const QRect columnRect(int(area.left()), 0, int(area.width()), height());
            QToolTip::showText(help->globalPos(), toolTipFor(grade), this, columnRect);
        } else {
            QToolTip::hideText();
            // Lets Qt offer the help event to the parent widget.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void DistributionChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The digits' height depends on the font, so the layout has to ask for the size hints again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void DistributionChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Matches the font the painter starts with. The counts must be drawn before the small font is
    // set further down, or this height would not fit them.
    const QFontMetricsF countMetrics(font());

    for (int grade = 1; grade <= kGrades; ++grade) {
        const QRectF area = column(grade);
        const QRectF bar = barRect(grade);
        if (bar.height() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::color::primary);
            painter.drawPath(barPath(bar));
        }
        const int count = counts_[grade - 1];
        painter.setPen(count > 0 ? theme::color::text : theme::color::mutedText);
        // For a count of 0 the bar's top is the base line at 116, so the 0 ends at 112, just above
        // it.
        const QRectF countRect(
            area.left(), bar.top() - kCountGap - countMetrics.height(), area.width(), countMetrics.height());
        painter.drawText(countRect, Qt::AlignHCenter | Qt::AlignBottom, QString::number(count));
    }

    // The base line, crisp on the pixel grid.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(theme::color::border, 1));
    painter.drawLine(QPointF(0, kAreaHeight), QPointF(width() - 1, kAreaHeight));

    painter.setFont(smallFont());
    painter.setPen(theme::color::mutedText);
    // 116 + 1 + 6 = 123, the same sum the size hints use, which leaves the digits one line of the
    // small font.
    const qreal digitsTop = kAreaHeight + 1 + kDigitsGap;
    for (int grade = 1; grade <= kGrades; ++grade) {
        const QRectF area = column(grade);
        painter.drawText(QRectF(area.left(), digitsTop, area.width(), height() - digitsTop),
            Qt::AlignHCenter | Qt::AlignTop, QString::number(grade));
    }
}

} // namespace kladdora
