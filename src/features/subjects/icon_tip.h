// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

namespace kladdora {

// A square borderless icon button whose text shows as its tooltip and is its
// accessible name (makeIconButton), made with its parent and named
// `objectName`. `draw` is one of the theme's icons (icons::pencil …), drawn
// in the text colour (faded while the button is disabled).
QPushButton* makeIconTip(
    QWidget* parent, QIcon (*draw)(const QColor& color), const QString& text, const char* objectName);

} // namespace kladdora
