// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/style.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <list>
#include <utility>

namespace kladdora::avatars {

// Keeps the SVG texts of the most recently used seeds. Asking for a seed
// makes it the newest entry; beyond the capacity the oldest one is dropped.
// Safe to use from several threads; rendering happens outside the lock.
class AvatarSvgCache {
public:
    using Render = std::function<QString(const QString& seed)>;

    AvatarSvgCache(qsizetype capacity, Render render);

    QString svg(const QString& seed);

    bool contains(const QString& seed) const;
    qsizetype size() const;
    void clear();

private:
    using Entry = std::pair<QString, QString>; // seed, SVG text; newest last
    void putNewest(const QString& seed, QString svg);

    const qsizetype m_capacity;
    const Render m_render;
    mutable QMutex m_mutex;
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// The style every student avatar is drawn with, parsed on first use.
const Style& builtInStyle();

// The SVG text of the student avatar for a seed, through the process-wide
// cache of the 500 most recently used seeds. Throws OptionsValidationError
// for a seed longer than 1024 characters.
QString avatarSvg(const QString& seed);

// The process-wide cache behind avatarSvg().
AvatarSvgCache& avatarSvgCache();

} // namespace kladdora::avatars
