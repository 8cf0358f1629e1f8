// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar_svg_cache.h"

#include "avatars/avatar.h"

#include <QFile>

#include <stdexcept>

namespace kladdora::avatars {

// Maps seeds to rendered SVG texts and drops the least recently used ones beyond a capacity. The
// list holds the entries from oldest to newest and the hash points at each seed's place in it, so
// both must change together under the mutex. svg() takes an entry out or renders it, then
// putNewest() adds it at the end. avatarSvg() goes through the shared instance, which renders with
// the built-in style.
AvatarSvgCache::AvatarSvgCache(qsizetype capacity, Render render)
    : m_capacity(capacity)
    , m_render(std::move(render))
{
}

QString AvatarSvgCache::svg(const QString& seed)
{
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        if (auto found = m_index.find(seed); found != m_index.end()) {
            text = found.value()->second;
            m_entries.erase(found.value());
            m_index.erase(found);
        }
    }
    // Null means the seed was not found. Rendering runs here without the lock, so it does not hold
    // up other threads.
    if (text.isNull())
        text = m_render(seed);
    putNewest(seed, text);
    return text;
}

void AvatarSvgCache::putNewest(const QString& seed, QString svg)
{
    QMutexLocker lock(&m_mutex);
    // Another thread may have put the same seed in the meantime.
    if (auto found = m_index.find(seed); found != m_index.end()) {
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    m_entries.emplace_back(seed, std::move(svg));
    // List iterators stay valid while other entries come and go, which lets the index store them.
    m_index.insert(seed, std::prev(m_entries.end()));
    while (static_cast<qsizetype>(m_entries.size()) > m_capacity) {
        // The index entry goes first, since its key is read from the list entry that pop_front()
        // destroys.
        m_index.remove(m_entries.front().first);
        m_entries.pop_front();
    }
}

bool AvatarSvgCache::contains(const QString& seed) const
{
    QMutexLocker lock(&m_mutex);
    return m_index.contains(seed);
}

qsizetype AvatarSvgCache::size() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<qsizetype>(m_entries.size());
}

void AvatarSvgCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_index.clear();
}

const Style& builtInStyle()
{
    static const Style style = [] {
        QFile file(QStringLiteral(":/avatars/styles/sprouts.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::logic_error("the built-in avatar style is missing");
        return Style::parse(file.readAll());
    }();
    return style;
}

AvatarSvgCache& avatarSvgCache()
{
    static AvatarSvgCache cache(500, [](const QString& seed) {
        Json options = Json::object();
        options["seed"] = seed.toStdString();
        return Avatar(builtInStyle(), options).svg();
    });
    return cache;
}

QString avatarSvg(const QString& seed)
{
    return avatarSvgCache().svg(seed);
}

} // namespace kladdora::avatars
