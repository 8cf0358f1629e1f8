// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/buttons.h"

#include "ui/theme/icons.h"

namespace kladdora {

namespace {

// Builds themed push buttons, with or without text; the icon-only kind gets its wording through
// setIconButtonText, so its first text and later changes take the same path.
constexpr int kIconButtonSide = 36;

} // namespace

QPushButton* makeButton(const QString& text, theme::ButtonKind kind, const QIcon& icon, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    theme::setKind(button, kind);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isNull()) {
        button->setIcon(icons::withTextGap(icon));
        button->setIconSize(icons::buttonIconSize());
    }
    return button;
}

QPushButton* makeIconButton(const QIcon& icon, const QString& text, theme::ButtonKind kind, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    theme::setKind(button, kind);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setProperty("iconOnly", true);
    // A 16 px icon in a 36 px square leaves 10 px on each side.
    button->setFixedSize(kIconButtonSide, kIconButtonSide);
    setIconButtonText(button, text);
    return button;
}

void setIconButtonText(QPushButton* button, const QString& text)
{
    button->setToolTip(text);
    // The button has no text of its own from which an accessible name could be taken.
    button->setAccessibleName(text);
}

} // namespace kladdora
