// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/style_model.h"

#include <QByteArray>

#include <memory>
#include <string_view>

namespace kladdora::avatars {

// A validated avatar style definition and its read-only views. Copies share
// the same immutable data, so a Style can be handed between threads freely.
class Style {
public:
    // Decodes, validates (rules, then component aliases) and builds a style.
    // Throws StyleValidationError; malformed JSON throws Json::parse_error.
    static Style parse(std::string_view jsonText);
    static Style parse(const QByteArray& jsonText);

    // Validates an already decoded document the same way as parse().
    static Style fromJson(const Json& document);

    const Meta& meta() const;
    const Canvas& canvas() const;
    // Components that are not aliases in document order, then the aliases.
    const OrderedMap<Component>& components() const;
    const OrderedMap<ColorDefinition>& colors() const;
    // The root attribute map as a fresh copy (empty when absent).
    Json attributes() const;
    // The validated definition itself.
    const Json& document() const;

private:
    struct Data;
    explicit Style(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> d;
};

} // namespace kladdora::avatars
