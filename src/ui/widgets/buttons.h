// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/theme.h"

#include <QIcon>
#include <QPushButton>

namespace kladdora {

// A button of one of the theme's kinds with a pointer cursor; with an icon,
// the icon sits before the text with the usual gap. Its text is its
// accessible name. A button made with its `parent` is styled once; one
// added to a parent later is styled again.
QPushButton* makeButton(const QString& text, theme::ButtonKind kind, const QIcon& icon = {}, QWidget* parent = nullptr);

// A square icon-only button (ghost unless told otherwise). `text` says what it
// does: it is shown as the tooltip and is the accessible name.
QPushButton* makeIconButton(const QIcon& icon, const QString& text, theme::ButtonKind kind = theme::ButtonKind::ghost,
    QWidget* parent = nullptr);

// Changes what an icon-only button says it does (tooltip and accessible name
// together), for example once a row knows whom its button acts on.
void setIconButtonText(QPushButton* button, const QString& text);

} // namespace kladdora
