// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/settings/settings_section.h"

namespace kladdora {

class AppState;

// "Updates": the installed version and, where the program can look for
// updates, the automatic daily check and a button to look now (the update
// framework shows its own windows for the outcome). Elsewhere it says that
// this version does not look for updates.
class UpdatesSection : public SettingsSection {
    Q_OBJECT
public:
    explicit UpdatesSection(AppState& state, QWidget* parent = nullptr);
};

} // namespace kladdora
