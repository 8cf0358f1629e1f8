// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar_images.h"

#include "avatars/avatar_svg_cache.h"
#include "avatars/svg_rasterizer.h"

#include <QCache>
#include <QMutex>

#include <exception>

namespace kladdora::avatars {

namespace {

// Draws student avatars as square images and keeps them in one process-wide cache keyed by seed
// and pixel size. Lookup and insert each take the mutex briefly and the drawing between them runs
// unlocked, so two threads may draw the same image and the later insert replaces the earlier one.
// An empty seed becomes "student" before the key is built, in both lookup functions, so they agree
// on the entry.
struct ImageKey {
    QString seed;
    int size;

    bool operator==(const ImageKey&) const = default;
};

size_t qHash(const ImageKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.seed, key.size);
}

// At most this many bytes of pixels stay cached (about 3000 avatars of
// 56 × 56 pixels).
constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;

struct ImageCache {
    QMutex mutex;
    QCache<ImageKey, QImage> images {kCacheBytes};
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

} // namespace

QImage studentAvatarImage(const QString& seed, int pixelSize)
{
    if (pixelSize < 1 || pixelSize > svg_rasterizer::kMaxEdge)
        return {};
    const ImageKey key {seed.isEmpty() ? QStringLiteral("student") : seed, pixelSize};
    ImageCache& cache = imageCache();
    {
        QMutexLocker lock(&cache.mutex);
        // The cache owns this object and may delete it once the lock is released, so the image is
        // copied out while the lock is held.
        if (const QImage* cached = cache.images.object(key))
            return *cached;
    }

    QImage image;
    try {
        image = svg_rasterizer::render(avatarSvg(key.seed), QSize(pixelSize, pixelSize));
    } catch (const std::exception&) {
        return {};
    }
    if (image.isNull())
        return {};

    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    QMutexLocker lock(&cache.mutex);
    // The cache takes ownership and evicts older images to stay within its limit.
    if (cost <= kCacheBytes)
        cache.images.insert(key, new QImage(image), cost);
    return image;
}

QImage cachedStudentAvatarImage(const QString& seed, int pixelSize)
{
    const ImageKey key {seed.isEmpty() ? QStringLiteral("student") : seed, pixelSize};
    ImageCache& cache = imageCache();
    QMutexLocker lock(&cache.mutex);
    const QImage* cached = cache.images.object(key);
    return cached ? *cached : QImage();
}

void clearStudentAvatarImages()
{
    ImageCache& cache = imageCache();
    QMutexLocker lock(&cache.mutex);
    cache.images.clear();
}

} // namespace kladdora::avatars
