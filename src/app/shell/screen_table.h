// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/routes.h"

#include <QWidget>

#include <functional>
#include <span>

namespace kladdora {

class AppState;
class Router;

// What a screen is built with.
struct ScreenContext {
    AppState& state;
    Router& router;
};

// The screen of one route pattern.
struct ScreenEntry {
    RoutePattern pattern;
    std::function<QWidget*(const ScreenContext& context, const RouteMatch& route)> make;
};

// The shell's screen table: for every route of the route table, the feature
// screen that shows it. The only place that knows the features.
std::span<const ScreenEntry> screenTable();

// The screen for `route`, whose parameters are all decimal integers; null for
// a pattern without a screen.
QWidget* makeScreen(const ScreenContext& context, const RouteMatch& route);

} // namespace kladdora
