// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/settings_screen.h"

#include "data/providers/app_state.h"
#include "features/settings/backup_section.h"
#include "features/settings/display_section.h"
#include "features/settings/password_section.h"
#include "features/settings/presets_section.h"
#include "features/settings/updates_section.h"
#include "ui/widgets/screen_scaffold.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kladdora {

// Builds the whole settings page in its constructor: the section cards go into a column, the
// column into a content widget, that into a scroll area, and the scroll area into the scaffold as
// its body. The sections get their data from the state handed in here, and the screen keeps no
// pointer to them, so what happens later happens inside the sections.
SettingsScreen::SettingsScreen(AppState& state, Router& router, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    auto* scaffold = new ScreenScaffold(QStringLiteral("Einstellungen"), this);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    column->setMaximumWidth(kColumnWidth);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    sections->addWidget(new DisplaySection(state.averageDecimals(), column));
    sections->addWidget(new PresetsSection(state, column));
    sections->addWidget(new PasswordSection(state.session(), column));
    sections->addWidget(new BackupSection(state, router, column));
    sections->addWidget(new UpdatesSection(state, column));
    sections->addStretch(1);

    // The column takes the width up to its maximum; the rest stays empty on
    // the right.
    auto* content = new QWidget;
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 24);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(column, 1, Qt::AlignTop);
    // With stretch 0 against the column's 1, this gets width only once the column is at its
    // maximum: of 1000 px the column takes 720 and 280 stay empty.
    contentLayout->addStretch(0);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Without this the content would keep its own size instead of following the width of the
    // viewport.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scaffold->setBody(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace kladdora
