// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace kladdora::avatars {

// A span of numbers to draw from: `min` and `max` as written (either may be
// the larger one) and an optional step.
struct Range {
    double min = 0;
    double max = 0;
    std::optional<double> step;

    bool operator==(const Range&) const = default;
};

} // namespace kladdora::avatars
