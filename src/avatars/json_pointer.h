// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kladdora::avatars {

// Appends one JSON Pointer step: "/" and the key with "~" written as "~0" and
// "/" written as "~1".
inline void appendPointerKey(std::string& pointer, std::string_view key)
{
    pointer += '/';
    for (char c : key) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

inline void appendPointerIndex(std::string& pointer, std::size_t index)
{
    pointer += '/';
    pointer += std::to_string(index);
}

} // namespace kladdora::avatars
