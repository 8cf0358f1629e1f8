// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar.h"

#include "avatars/options.h"
#include "avatars/renderer.h"
#include "avatars/resolver.h"

#include <cmath>

namespace kladdora::avatars {

namespace {

// Turns a style and an options map into an avatar and offers the outcome as JSON. The constructor
// validates the options first, lets the renderer draw through the resolver and then keeps the
// resolver's memo. toJson() later passes each kept value through the recursive number clean-up
// here.
Json normalised(const Json& value)
{
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // 3.0 becomes the integer 3, while 2.5, infinities and values from 2^53 upwards stay
        // floating point.
        if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9007199254740992.0)
            return Json(static_cast<std::int64_t>(v));
        return value;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& entry : value)
            list.push_back(normalised(entry));
        return list;
    }
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, entry] : value.items()) {
            if (!entry.is_null())
                map[key] = normalised(entry);
        }
        return map;
    }
    return value;
}

} // namespace

Avatar::Avatar(const Style& style, const Json& options)
{
    Resolver resolver(style, Options::validate(options));
    Renderer renderer(resolver);
    m_svg = renderer.render();
    // Taken after render(), because choices enter the memo as the drawing asks for them.
    m_resolved = resolver.memo();
}

Json Avatar::toJson() const
{
    Json options = Json::object();
    for (const auto& [key, value] : m_resolved) {
        if (!value.is_null())
            options[key.toStdString()] = normalised(value);
    }
    Json result = Json::object();
    result["svg"] = m_svg.toStdString();
    result["options"] = std::move(options);
    return result;
}

} // namespace kladdora::avatars
