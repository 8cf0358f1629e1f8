#pragma once

#include <QColor>
#include <QIcon>

namespace kladdora::theme {

// Small line icons drawn in code, 16 logical pixels, sharp on high-density
// screens. `color` is the stroke colour for the normal and disabled modes
// alike (buttons show the disabled state through their background).

// An open padlock: the shackle lifted off on the right.
QIcon unlockIcon(const QColor& color);

} // namespace kladdora::theme
