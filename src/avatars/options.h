// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/range.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kladdora::avatars {

// One token of the `tags` option: "category", "category:value", each
// optionally preceded by "!" to exclude.
struct TagFilterToken {
    QString category;
    std::optional<QString> value;
    bool exclude = false;

    bool operator==(const TagFilterToken&) const = default;
};

// A validated copy of an options map with typed readers. A value of an
// unexpected type reads as absent.
class Options {
public:
    // Validates the map against the options rules and keeps a deep copy.
    // Throws OptionsValidationError.
    static Options validate(const Json& options);

    const Json& document() const { return d->document; }

    // The raw value under a key, or null when absent.
    const Json* value(const QString& key) const;
    bool contains(const QString& key) const { return value(key) != nullptr; }

    std::optional<QString> text(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;

    // A text gives a list of that text; a list gives its texts; else empty.
    QStringList textList(const QString& key) const;
    // A number gives a list of that number; a list gives its numbers.
    std::vector<double> numberList(const QString& key) const;
    // A number v gives v..v; a list gives its smallest..largest number.
    std::optional<Range> range(const QString& key) const;
    // A variant option (prefix + "Variant"): names with their weights in the
    // option's order, or none when the option is absent.
    std::optional<std::vector<std::pair<QString, double>>> variantWeights(const QString& key) const;

    // The parsed `tags` option.
    const std::vector<TagFilterToken>& tagFilter() const { return d->tags; }

private:
    struct Data {
        Json document;
        QHash<QString, const Json*> index;
        std::vector<TagFilterToken> tags;
    };
    explicit Options(std::shared_ptr<const Data> data)
        : d(std::move(data))
    {
    }
    std::shared_ptr<const Data> d;
};

} // namespace kladdora::avatars
