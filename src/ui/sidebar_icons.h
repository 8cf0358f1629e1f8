#pragma once

// Line icons of the shell and the class screens, drawn in code on a 24-unit
// grid and rendered sharp at any size (16 units in buttons, 48 on the start
// screen). `color` is the stroke colour in every mode.

#include <QColor>
#include <QIcon>

namespace kladdora::icons {

// A panel with its left column and an arrow pointing into it: collapse.
QIcon sidebarCollapse(const QColor& color);
// The same panel with the arrow pointing out of it: expand.
QIcon sidebarExpand(const QColor& color);
QIcon plus(const QColor& color);
// A waste bin: deleted classes.
QIcon trash(const QColor& color);
// A cog wheel: settings.
QIcon settings(const QColor& color);
// An open book with a bookmark: the start screen's picture.
QIcon notebook(const QColor& color);

} // namespace kladdora::icons
