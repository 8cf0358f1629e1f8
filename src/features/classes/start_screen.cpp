// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/start_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/class_flows.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Builds a centred column of icon, optional notice, hint and button, shown when there is no class
// to display. The notice alone depends on data: the class list's change signal leads to
// followClasses, which shows or hides it. The button hands over to createClass with the shared
// state and router.
constexpr int kIconSize = 48;

} // namespace

StartScreen::StartScreen(AppState& state, Router& router, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("startScreen"));

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("startIcon"));
    // Rendered for the screen's pixel ratio: at a ratio of 2 the pixmap has 96 x 96 device pixels
    // but still fills 48 x 48 logical ones.
    icon->setPixmap(icons::notebook(theme::color::mutedText).pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);

    empty_ = new QLabel(QStringLiteral("Noch keine Klassen vorhanden."));
    empty_->setObjectName(QStringLiteral("noClassesLine"));
    QFont emptyFont = empty_->font();
    emptyFont.setPixelSize(theme::scaled(16));
    emptyFont.setWeight(QFont::DemiBold);
    empty_->setFont(emptyFont);
    empty_->setVisible(false);

    hint_ = new QLabel(QStringLiteral("Wähle links eine Klasse aus oder lege eine neue an."));
    hint_->setObjectName(QStringLiteral("startHint"));
    theme::setTextStyle(hint_, theme::TextStyle::muted);

    newClass_
        = makeButton(QStringLiteral("Neue Klasse"), theme::ButtonKind::primary, icons::plus(theme::color::primaryText));
    newClass_->setObjectName(QStringLiteral("startNewClassButton"));
    // The router is captured by reference and not kept as a member, so it must outlive this
    // screen, as must the state.
    connect(newClass_, &QPushButton::clicked, this, [this, &router] { createClass(this, state_, router); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(empty_, 0, Qt::AlignHCenter);
    // Spacers stay when the notice is hidden, leaving 16 + 6 = 22 pixels between icon and hint.
    layout->addSpacing(6);
    layout->addWidget(hint_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(newClass_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(state_.data().classes(), &LiveValueBase::changed, this, &StartScreen::followClasses);
    // The signal reports only later changes, so a list already loaded is read here. This comes
    // after the layout has given the label its parent; showing it without one would open a
    // separate window.
    followClasses();
}

void StartScreen::followClasses()
{
    // Only a list that has loaded and is empty says so; while loading or
    // after a failure the line stays away.
    const auto& classes = state_.data().classes()->value();
    empty_->setVisible(classes.hasData() && classes.value().isEmpty());
}

} // namespace kladdora
