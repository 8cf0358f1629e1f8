// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/screen_scaffold.h"

namespace kladdora {

class AppState;
class AsyncView;
class Router;

// The classes that no longer exist, at "/deleted-classes": one tile per
// deleted class, by its newest checkpoint, most recently deleted first,
// titled "7b (24/25) – Gelöscht am 03.02.2025, 14:05". Each can be restored
// (which opens the class and takes it off this list); none can be deleted
// here.
class DeletedClassesScreen : public ScreenScaffold {
    Q_OBJECT
public:
    DeletedClassesScreen(AppState& state, Router& router, QWidget* parent = nullptr);

private:
    AppState& state_;
    Router& router_;
    AsyncView* listView_ = nullptr;
};

} // namespace kladdora
