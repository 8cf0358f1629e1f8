// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kladdora {

// A new avatar seed: 12 characters, each uniformly one of "0"–"9" and "a"–"z",
// drawn from the operating system's secure random source.
QString newAvatarSeed();

} // namespace kladdora
