// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/routes.h"

#include <QWidget>

#include <functional>
#include <span>

namespace kladdora {

class AppState;
class Router;

// What a page is built with.
struct PageContext {
    AppState& state;
    Router& router;
};

// The page of one route pattern.
struct PageEntry {
    RoutePattern pattern;
    std::function<QWidget*(const PageContext& context, const RouteMatch& route)> make;
};

// The shell's page table: for every route of the route table, the feature
// page that shows it. The only place that knows the features.
std::span<const PageEntry> pageTable();

// The page for `route`, whose parameters are all decimal integers; null for
// a pattern without a page.
QWidget* makePage(const PageContext& context, const RouteMatch& route);

} // namespace kladdora
