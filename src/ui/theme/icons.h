#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

namespace kladdora::theme {

// Small line icons drawn in code, 16 logical pixels, sharp on high-density
// screens. `color` is the stroke colour for the normal and disabled modes
// alike (buttons show the disabled state through their background).

// An open padlock: the shackle lifted off on the right.
QIcon unlockIcon(const QColor& color);

// The same icon with room on its right, for a button whose text follows the
// icon (the style itself leaves only a few pixels between them). Use with
// `buttonIconSize()`.
QIcon withTextGap(const QIcon& icon);
QSize buttonIconSize();

} // namespace kladdora::theme
