// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include <cstdint>

namespace kladdora {

// Date-times are stored as whole seconds since the epoch; the fraction of a
// second is dropped (towards zero), and reads come back in local time.
inline std::int64_t toDbSeconds(const QDateTime& time)
{
    return time.toMSecsSinceEpoch() / 1000;
}
inline QDateTime fromDbSeconds(std::int64_t seconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

} // namespace kladdora
