#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

namespace kladdora {

// A square borderless icon button whose text shows as its tooltip and is its
// accessible name (makeIconButton), made with its parent and named
// `objectName`. `draw` is one of the theme's icons (icons::pencil …); it is
// drawn in the text colour, and muted while the button is disabled, which a
// borderless button shows in no other way.
//
// The button is styled here, at once, and then given its square size again:
// the style sheet's minimum button height would otherwise shrink it to a
// flat strip in a row as tall as its icon.
QPushButton* makeIconTip(
    QWidget* parent, QIcon (*draw)(const QColor& color), const QString& text, const char* objectName);

} // namespace kladdora
