// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/style.h"

#include <QString>

#include <utility>
#include <vector>

namespace kladdora::avatars {

// One generated avatar: options in, SVG text and resolved options out.
class Avatar {
public:
    // Validates the options (OptionsValidationError), resolves every choice
    // and renders. A palette cycle throws CircularColorReferenceError.
    Avatar(const Style& style, const Json& options);

    const QString& svg() const { return m_svg; }

    // Every value the rendering resolved, by key, in the order first asked
    // for; "none" values are null.
    const std::vector<std::pair<QString, Json>>& resolvedOptions() const { return m_resolved; }

    // {"svg": …, "options": {…}}: resolved options without "none" values,
    // whole numbers below 2^53 as integers, keys in resolution order.
    Json toJson() const;

private:
    QString m_svg;
    std::vector<std::pair<QString, Json>> m_resolved;
};

} // namespace kladdora::avatars
