// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/router.h"
#include "ui/widgets/screen_scaffold.h"

#include <QMetaObject>

#include <cstdint>

class QPushButton;

namespace kladdora {

class AppState;
class AsyncView;

// The checkpoints of one class, at "/classes/:classId/checkpoints": the
// title "Sicherungspunkte" with the class's name below it, a button back to
// the class (labelled with its name) and "Sicherungspunkt erstellen"; in the
// body the note about automatic checkpoints and the class's checkpoints,
// newest first, each of which can be restored and deleted.
//
// It follows the class and its list as they change, and is handed the next
// class when the location moves to the checkpoints of another one.
class CheckpointScreen : public ScreenScaffold, public RoutedScreen {
    Q_OBJECT
public:
    CheckpointScreen(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

    std::int64_t classId() const { return classId_; }
    void setRoute(const RouteMatch& route) override;

private:
    void watchClass();
    void showClass();

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    QPushButton* classButton_ = nullptr;
    QPushButton* createButton_ = nullptr;
    AsyncView* listView_ = nullptr;
    QMetaObject::Connection classWatch_;
};

} // namespace kladdora
