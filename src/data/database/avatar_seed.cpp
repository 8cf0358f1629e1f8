// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/avatar_seed.h"

#include <QRandomGenerator>

namespace kladdora {

// Draws one index from 0 to 35 per character; the bound 36 matches the alphabet's length without
// its terminating NUL.
QString newAvatarSeed()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString seed;
    seed.reserve(12);
    for (int i = 0; i < 12; ++i)
        seed.append(QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]));
    return seed;
}

} // namespace kladdora
