// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

namespace kladdora::avatars {

// Style definitions, options and resolved options keep the key order of the
// document: component, variant and palette order decide what gets drawn.
using Json = nlohmann::ordered_json;

// The deepest nesting of objects and lists a style or options document may
// have. Real styles stay far below; the limit keeps every recursive walk over
// a document (validation, model building, rendering) within a small stack.
inline constexpr int kMaxJsonDepth = 128;

} // namespace kladdora::avatars
