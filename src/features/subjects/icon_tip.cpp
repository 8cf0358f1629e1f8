// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/icon_tip.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QPushButton>

namespace kladdora {

// Builds the button through `makeIconButton` from a shared icon in the text colour, then gives it
// its object name and a parent, which owns it from then on.
QPushButton* makeIconTip(
    QWidget* parent, QIcon (*draw)(const QColor& color), const QString& text, const char* objectName)
{
    QPushButton* button = makeIconButton(icons::shared(draw, theme::color::text), text);
    button->setParent(parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace kladdora
