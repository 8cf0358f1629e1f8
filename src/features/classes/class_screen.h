// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "ui/framework/report_request.h"
#include "ui/framework/router.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QStackedWidget;
class QTabBar;

namespace kladdora {

class AppState;
class AsyncView;
class ScreenScaffold;

// The tabs of the class screen that other areas of the program build. The
// shell composes them; a missing one leaves its tab empty.
struct ClassTabs {
    std::function<QWidget*(std::int64_t classId)> students;
    std::function<QWidget*(std::int64_t classId)> subjects;
};

// The page of one school class ("/classes/:classId"). While the class
// exists: its name and school year, the class-wide actions ("Bearbeiten",
// "Bericht", "Neues Schuljahr", "Sicherungspunkte", delete) and the tabs
// "Schüler", "Fächer" and "Übersicht"; otherwise "Diese Klasse existiert
// nicht mehr.". A change of the class (a rename) updates the header in
// place, so the chosen tab and what the tabs show survive it. Opening
// another class starts again on "Schüler". "Bericht" asks `openReport` for
// the class overview; without one the action is shown disabled.
class ClassScreen : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    ClassScreen(AppState& state, Router& router, std::int64_t classId, ClassTabs tabs = {}, OpenReport openReport = {},
        QWidget* parent = nullptr);

    std::int64_t classId() const { return classId_; }
    void setRoute(const RouteMatch& route) override;

private:
    void watchClass();
    QWidget* build(const std::optional<SchoolClass>& schoolClass, QWidget* current);
    QWidget* buildScaffold();
    QWidget* makeTab(int tab);
    void deleteClass();

    AppState& state_;
    Router& router_;
    ClassTabs tabs_;
    OpenReport openReport_;
    std::int64_t classId_;
    AsyncView* view_ = nullptr;
    // The class as last shown; the actions work on it.
    std::optional<SchoolClass> shown_;
};

} // namespace kladdora
