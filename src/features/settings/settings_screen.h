// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kladdora {

class AppState;
class Router;

// The settings ("/settings"): what applies to the whole program, in one
// scrolling column at most 720 px wide: display, grading-key presets,
// password, backups and updates.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(AppState& state, Router& router, QWidget* parent = nullptr);

    static constexpr int kColumnWidth = 720;
};

} // namespace kladdora
