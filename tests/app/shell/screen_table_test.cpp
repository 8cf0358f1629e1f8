// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/screen_table.h"
#include "ui/framework/routes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kladdora {
namespace {

// Counts the screens registered under each route's pattern and expects one; the size comparison
// then catches a screen whose pattern belongs to no route, which the loop cannot see.
TEST(ScreenTableTest, EveryRouteHasExactlyOneScreen)
{
    for (const RouteDefinition& route : routeTable()) {
        const auto screens = std::count_if(screenTable().begin(), screenTable().end(),
            [&](const ScreenEntry& entry) { return entry.pattern == route.pattern; });
        EXPECT_EQ(screens, 1) << route.text;
    }
    EXPECT_EQ(screenTable().size(), routeTable().size());
}

} // namespace
} // namespace kladdora
