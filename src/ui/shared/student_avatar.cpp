// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/student_avatar.h"

#include "avatars/avatar_images.h"
#include "data/storage/picture_store.h"
#include "ui/framework/when_done.h"
#include "ui/widgets/accessible_role.h"

#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace kladdora {

namespace {

const QColor kFill(0xF4, 0xF4, 0xF5);
const QColor kOutline(0xE4, 0xE4, 0xE7);
constexpr qreal kInactiveOpacity = 0.45;

// Avatars asked for in the background are rendered one at a time on a
// thread of their own: a list that opens with cold caches asks for dozens,
// and with the global pool they would take every core from the UI thread
// that is laying out and painting that very list. Like the global pool, it
// lets the application end only once the render under way is done.
QPointer<QThreadPool> renderPoolMade;

void waitForRenders()
{
    if (renderPoolMade)
        renderPoolMade->waitForDone();
}

QThreadPool* renderPool()
{
    if (!renderPoolMade) {
        renderPoolMade = new QThreadPool(QCoreApplication::instance());
        renderPoolMade->setMaxThreadCount(1);
        qAddPostRoutine(waitForRenders);
    }
    return renderPoolMade;
}

// The photo's centred square at `pixelSize`.
QImage photoSquare(const QImage& picture, int pixelSize)
{
    // Stored pictures are square; anything else shows its centre.
    const int side = std::min(picture.width(), picture.height());
    const QImage square = picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    return square.scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Circles composed on the UI thread, by the image they show and their size:
// a screen that opens again draws the same faces, and composing one (clip,
// fill, outline, anti-aliased) costs far more than looking it up. A new
// image (another photo, an avatar rendered again) has a new cache key.
struct CircleKey {
    qint64 image;
    qreal size;
    qreal ratio;
    friend bool operator==(const CircleKey&, const CircleKey&) = default;
};

size_t qHash(const CircleKey& key, size_t seed)
{
    return qHashMulti(seed, key.image, key.size, key.ratio);
}

constexpr qsizetype kCircleCacheBytes = 4 * 1024 * 1024;

QCache<CircleKey, QImage>* circleCache()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    static QCache<CircleKey, QImage> cache(kCircleCacheBytes);
    return &cache;
}

} // namespace

QImage loadStudentPicture(const PictureStore* store, const std::optional<QString>& picture)
{
    if (!store || !picture || picture->isEmpty())
        return {};
    const QString path = store->file(*picture);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read(); // null when missing or unreadable: the avatar is shown
}

QImage studentAvatarCircle(const QImage& picture, const QString& seed, qreal size, qreal ratio, bool withContent)
{
    const int pixels = std::max(1, static_cast<int>(std::ceil(size * ratio)));
    QImage content;
    if (withContent)
        content = picture.isNull() ? avatars::studentAvatarImage(seed, pixels) : picture;
    const CircleKey key {content.isNull() ? 0 : content.cacheKey(), size, ratio};
    QCache<CircleKey, QImage>* cache = circleCache();
    if (cache) {
        if (const QImage* circle = cache->object(key))
            return *circle;
    }
    if (!content.isNull() && !picture.isNull())
        content = photoSquare(picture, pixels);

    // The circle is composed in a layer of its own, so that dimming applies
    // to the whole picture at once rather than to each of its parts.
    QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0.5, 0.5, size - 1.0, size - 1.0);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.fillPath(clip, kFill);
    if (!content.isNull()) {
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, size, size), content);
        p.restore();
    }
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    p.end();
    if (cache)
        cache->insert(key, new QImage(layer), layer.sizeInBytes());
    return layer;
}

void drawStudentAvatar(QPainter& painter, const QPointF& topLeft, const QImage& circle, bool inactive)
{
    const qreal opacity = painter.opacity();
    if (inactive)
        painter.setOpacity(opacity * kInactiveOpacity);
    painter.drawImage(topLeft, circle);
    painter.setOpacity(opacity);
}

StudentAvatarDrawing::StudentAvatarDrawing(const PictureStore* store, qreal size)
    : store_(store)
    , size_(size)
{
}

void StudentAvatarDrawing::setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive)
{
    const bool pictureChanged = picture != picture_;
    seed_ = seed;
    picture_ = picture;
    inactive_ = inactive;
    if (pictureChanged)
        loadPicture();
}

void StudentAvatarDrawing::setPictureStore(const PictureStore* store)
{
    store_ = store;
    loadPicture();
}

void StudentAvatarDrawing::loadPicture()
{
    pictureImage_ = loadStudentPicture(store_, picture_);
}

void StudentAvatarDrawing::paint(QPainter& painter, const QPointF& topLeft, QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const int pixels = std::max(1, static_cast<int>(std::ceil(size_ * ratio)));
    if (background_ && pictureImage_.isNull()
        && avatars::cachedStudentAvatarImage(seed_.isEmpty() ? QStringLiteral("student") : seed_, pixels).isNull()) {
        drawStudentAvatar(painter, topLeft, studentAvatarCircle(QImage(), {}, size_, ratio, false), inactive_);
        // One render at a time; a seed changed meanwhile is asked for by
        // the paint that follows it.
        if (!rendering_) {
            rendering_ = true;
            const QString seed = seed_;
            QThreadPool* pool = renderPool();
            whenDone(widget,
                QtConcurrent::run(pool, [seed, pixels] { return avatars::studentAvatarImage(seed, pixels); }),
                [this, widget](const QImage&) {
                    rendering_ = false;
                    widget->update();
                });
        }
        return;
    }
    drawStudentAvatar(painter, topLeft, studentAvatarCircle(pictureImage_, seed_, size_, ratio), inactive_);
}

StudentAvatar::StudentAvatar(const PictureStore* store, qreal size, QWidget* parent)
    : QWidget(parent)
    , drawing_(store, size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    // A picture of someone: announced with that person's name, which the
    // widget that knows it sets as the accessible name.
    setAccessibleRole(this, QAccessible::Graphic);
}

void StudentAvatar::setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive)
{
    drawing_.setStudent(seed, picture, inactive);
    update();
}

void StudentAvatar::setPictureStore(const PictureStore* store)
{
    drawing_.setPictureStore(store);
    update();
}

void StudentAvatar::setDiameter(qreal size)
{
    drawing_.setDiameter(size);
    setFixedSize(sizeHint());
    update();
}

QSize StudentAvatar::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(drawing_.diameter()));
    return {side, side};
}

void StudentAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawing_.paint(painter, QPointF(0, 0), this);
}

} // namespace kladdora
