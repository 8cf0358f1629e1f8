/*
 * Shows a student as a round picture, from a photo in the store or else from an avatar generated
 * from the seed. The setters keep the state and request a repaint; the photo is read from disk
 * only when the picture or the store changes, and is then held in memory. Painting asks for the
 * content at the device's pixel size, composes the circle in a separate image and draws that onto
 * the widget. A photo that cannot be loaded leaves a null image, which is what selects the avatar.
 */
#include "ui/student_avatar.h"

#include "avatars/avatar_images.h"
#include "data/storage/picture_store.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kladdora {

namespace {

const QColor kFill(0xF4, 0xF4, 0xF5);
const QColor kOutline(0xE4, 0xE4, 0xE7);

} // namespace

StudentAvatar::StudentAvatar(const PictureStore* store, qreal size, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , size_(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void StudentAvatar::setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive)
{
    // Compared before picture_ is overwritten. A changed seed needs no loading, as the avatar is
    // requested while painting.
    const bool pictureChanged = picture != picture_;
    seed_ = seed;
    picture_ = picture;
    inactive_ = inactive;
    if (pictureChanged)
        loadPicture();
    update();
}

void StudentAvatar::setPictureStore(const PictureStore* store)
{
    store_ = store;
    // Reloads even for the same picture, since another store may resolve it to another file.
    loadPicture();
    update();
}

void StudentAvatar::setDiameter(qreal size)
{
    size_ = size;
    setFixedSize(sizeHint());
    update();
}

bool StudentAvatar::showsPicture() const
{
    return !pictureImage_.isNull();
}

QSize StudentAvatar::sizeHint() const
{
    // Rounded up so that a fractional diameter is not cut off: 30.5 gives a side of 31.
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void StudentAvatar::loadPicture()
{
    // Cleared first, so each early return below leaves no photo of the previous student.
    pictureImage_ = QImage();
    if (!store_ || !picture_ || picture_->isEmpty())
        return;
    const QString path = store_->file(*picture_);
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so photos appear upright.
    reader.setAutoTransform(true);
    pictureImage_ = reader.read(); // null when missing or unreadable: the avatar is shown
}

QImage StudentAvatar::contentImage(int pixelSize) const
{
    if (!pictureImage_.isNull()) {
        // Stored pictures are square; anything else shows its centre.
        const int side = std::min(pictureImage_.width(), pictureImage_.height());
        // A picture of 300 by 200 has side 200 and is copied from x 50, y 0.
        const QImage square
            = pictureImage_.copy((pictureImage_.width() - side) / 2, (pictureImage_.height() - side) / 2, side, side);
        return square.scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return avatars::studentAvatarImage(seed_, pixelSize);
}

void StudentAvatar::paintEvent(QPaintEvent*)
{
    // The circle is composed in a layer first, so dimming applies to the
    // whole picture at once rather than to each of its parts.
    const qreal ratio = devicePixelRatioF();
    // Device pixels: 32 units at ratio 1.5 make 48. At least 1, as an image without pixels could
    // not be painted on.
    const int pixels = std::max(1, static_cast<int>(std::ceil(size_ * ratio)));
    QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the corners outside the circle are never painted.
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Inset by half the pen width, so the outline stays inside: for 32 units the circle spans
        // 0.5 to 31.5 and its stroke 0 to 32.
        const QRectF circle(0.5, 0.5, size_ - 1.0, size_ - 1.0);
        QPainterPath clip;
        clip.addEllipse(circle);
        p.fillPath(clip, kFill);
        const QImage image = contentImage(pixels);
        if (!image.isNull()) {
            // The clip is dropped again before the outline, which would otherwise lose its outer
            // half.
            p.save();
            p.setClipPath(clip);
            p.drawImage(QRectF(0, 0, size_, size_), image);
            p.restore();
        }
        p.setPen(QPen(kOutline, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
    }
    QPainter painter(this);
    if (inactive_)
        painter.setOpacity(0.45);
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace kladdora
