// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/page_table.h"
#include "ui/framework/routes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kladdora {
namespace {

// Holds the page table and the route table in step: each route's pattern must occur once among the
// pages, and the equal sizes rule out a page without a route.
TEST(PageTableTest, EveryRouteHasExactlyOnePage)
{
    for (const RouteDefinition& route : routeTable()) {
        const auto pages = std::count_if(pageTable().begin(), pageTable().end(),
            [&](const PageEntry& entry) { return entry.pattern == route.pattern; });
        EXPECT_EQ(pages, 1) << route.text;
    }
    EXPECT_EQ(pageTable().size(), routeTable().size());
}

} // namespace
} // namespace kladdora
