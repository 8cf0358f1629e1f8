// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/grade_cell_delegate.h"

#include "features/classes/overview_cell_frame.h"
#include "features/classes/overview_model.h"
#include "ui/theme/theme.h"

#include <QPainter>

namespace kladdora {

namespace {

constexpr int kGradePixels = 15;
constexpr int kAveragePixels = 12;
constexpr int kLineGap = 1;
constexpr int kPaddingX = 6;

QFont gradeFont(const QFont& base)
{
    // A pixel size replaces whatever size the view's font carries; family and other attributes are
    // kept.
    QFont font = base;
    font.setPixelSize(theme::scaled(kGradePixels));
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont averageFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(theme::scaled(kAveragePixels));
    return font;
}

QColor gradeColor(OverviewModel::GradeOrigin origin)
{
    switch (origin) {
    case OverviewModel::GradeOrigin::overridden:
        return theme::color::destructive;
    case OverviewModel::GradeOrigin::explicitlySet:
        return theme::color::text;
    case OverviewModel::GradeOrigin::suggested:
    case OverviewModel::GradeOrigin::none:
        break;
    }
    return theme::color::mutedText;
}

} // namespace

GradeCellDelegate::GradeCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Called on every paint, so it returns early while the view's font is unchanged. It is const, with
// mutable members, because paint is const.
void GradeCellDelegate::useFont(const QFont& base) const
{
    // haveFont_ covers the first call: a view using the default font would equal the fresh base_,
    // and the caches would never receive their own sizes and weight.
    if (haveFont_ && base == base_)
        return;
    base_ = base;
    haveFont_ = true;
    grades_.setFont(gradeFont(base));
    averages_.setFont(averageFont(base));
}

void GradeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->save();
    // The focus mark fills its field, so it has to come before the texts or it would cover them.
    if (isFocusedOverviewCell(option, index))
        drawOverviewFocus(*painter, cell);
    drawOverviewRowLine(*painter, cell);

    useFont(option.font);
    const int gradeHeight = grades_.metrics().height();
    const int averageHeight = averages_.metrics().height();
    // With a cell 48 high and line heights of 18 and 15, the block is 34 high and starts (48 - 1 -
    // 34) / 2 = 6 below the cell's top; the average then starts at 6 + 18 + 1 = 25.
    const int top
        = cell.top() + (cell.height() - 1 - (gradeHeight + kLineGap + averageHeight)) / 2; // above the row line
    const int left = cell.left() + kPaddingX;
    const int width = cell.width() - 2 * kPaddingX;

    const auto origin = index.data(OverviewModel::GradeOriginRole).value<OverviewModel::GradeOrigin>();
    painter->setPen(gradeColor(origin));
    grades_.draw(
        *painter, QRect(left, top, width, gradeHeight), Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->setPen(theme::color::mutedText);
    averages_.draw(*painter, QRect(left, top + gradeHeight + kLineGap, width, averageHeight), Qt::AlignCenter,
        index.data(OverviewModel::AverageTextRole).toString());
    painter->restore();
}

QSize GradeCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Measures with the same two derived fonts as paint, but leaves the caches alone. Line heights
    // of 18 and 15 give a height of 18 + 1 + 15 + 16 = 50.
    const QFontMetrics gradeMetrics(gradeFont(option.font));
    const QFontMetrics averageMetrics(averageFont(option.font));
    return {gradeMetrics.horizontalAdvance(QStringLiteral("6,00")) + 2 * kPaddingX,
        gradeMetrics.height() + kLineGap + averageMetrics.height() + 16};
}

} // namespace kladdora
