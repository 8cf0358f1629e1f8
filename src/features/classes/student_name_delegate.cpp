// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/student_name_delegate.h"

#include "features/classes/overview_cell_frame.h"
#include "features/classes/overview_model.h"
#include "ui/shared/student_avatar.h"
#include "ui/theme/theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace kladdora {

namespace {

// Paints a student's name cell in layers: focus mark, row line, round picture, then the name in
// what width remains. Each paint asks the picture cache first and composes an image on a miss, so
// the cache fills from within const painting. Replacing the picture store empties that cache. The
// constants below feed both painting and the size hint, which keeps the two in step.
constexpr qreal kAvatarSize = 28;
constexpr int kPaddingX = 12;
constexpr int kGap = 10;
// Enough for the largest class several times over.
constexpr int kCachedAvatars = 256;

} // namespace

StudentNameDelegate::StudentNameDelegate(const QAbstractItemView* focusView, QObject* parent)
    : QStyledItemDelegate(parent)
    , focusView_(focusView)
    , avatars_(kCachedAvatars)
{
}

void StudentNameDelegate::setPictureStore(const PictureStore* store)
{
    // Setting the same store again keeps the composed pictures.
    if (store == store_)
        return;
    store_ = store;
    // The cache key does not name the store, so pictures from the old one would still be found.
    avatars_.clear();
}

QImage StudentNameDelegate::avatar(const QString& seed, const QString& picture, qreal ratio) const
{
    // Picture files are named by their content, so a name always stands for
    // the same image.
    const QString key = seed + QLatin1Char('\n') + picture + QLatin1Char('\n') + QString::number(ratio);
    // Returned by value because the cache owns the object and may delete it on a later insert.
    if (const QImage* cached = avatars_.object(key))
        return *cached;
    const std::optional<QString> file = picture.isEmpty() ? std::nullopt : std::optional(picture);
    const QImage circle = studentAvatarCircle(loadStudentPicture(store_, file), seed, kAvatarSize, ratio);
    avatars_.insert(key, new QImage(circle));
    return circle;
}

void StudentNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    // The view paints its other cells with the same painter, so the pen set here must not leak.
    painter->save();
    if (isFocusedOverviewCell(option, index, focusView_.data()))
        drawOverviewFocus(*painter, cell);
    drawOverviewRowLine(*painter, cell);

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage circle = avatar(
        index.data(OverviewModel::AvatarSeedRole).toString(), index.data(OverviewModel::PictureRole).toString(), ratio);
    // One pixel row is left out of the centring: a cell 48 high gives (48 - 1 - 28) / 2 = 9.5.
    const qreal top = cell.top() + (cell.height() - 1 - kAvatarSize) / 2;
    drawStudentAvatar(
        *painter, QPointF(cell.left() + kPaddingX, top), circle, index.data(OverviewModel::InactiveRole).toBool());

    const int textLeft = cell.left() + kPaddingX + static_cast<int>(kAvatarSize) + kGap;
    // QRect::right() is left + width - 1, hence the + 1. A cell 200 wide at 0 has text from 50,
    // 138 wide; a very narrow one gets 0 instead of a negative width.
    const QRect text(textLeft, cell.top(), std::max(0, cell.right() - kPaddingX - textLeft + 1), cell.height() - 1);
    names_.setFont(option.font);
    painter->setPen(theme::color::text);
    names_.draw(*painter, text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize StudentNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int text = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return {2 * kPaddingX + static_cast<int>(kAvatarSize) + kGap + text, static_cast<int>(kAvatarSize) + 20};
}

} // namespace kladdora
