// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/options.h"

#include "avatars/document_validator.h"

#include <algorithm>

namespace kladdora::avatars {

// Turns a raw options map into a read-only snapshot that copies of Options share, and reads typed
// values from it. The map is checked first, then copied, indexed by key and searched for tags, in
// that order, since each step relies on the one before. The typed readers look keys up through
// value() and report a wrong type as absent instead of throwing.
Options Options::validate(const Json& options)
{
    document_validator::validateOptions(options);

    auto data = std::make_shared<Data>();
    data->document = options;
    // The index points into data->document, so it is built from the copy, not the argument, and
    // the document must not change afterwards.
    for (const auto& [key, value] : data->document.items())
        data->index.insert(QString::fromStdString(key), &value);
    // result shares this Data, so textList() can already use the index, and tags added through
    // data below show up in result.
    auto result = Options(data);

    for (const QString& token : result.textList(QStringLiteral("tags"))) {
        TagFilterToken parsed;
        QString rest = token;
        if (rest.startsWith(QLatin1Char('!'))) {
            parsed.exclude = true;
            rest.remove(0, 1);
        }
        // Only the first colon splits: "!a:b:c" excludes category "a" with value "b:c". "a" leaves
        // value unset, while "a:" sets it to an empty text.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            parsed.category = rest;
        } else {
            parsed.category = rest.left(colon);
            parsed.value = rest.mid(colon + 1);
        }
        data->tags.push_back(std::move(parsed));
    }
    return result;
}

const Json* Options::value(const QString& key) const
{
    // The pointer stays valid only while some Options sharing this Data is alive.
    return d->index.value(key, nullptr);
}

std::optional<QString> Options::text(const QString& key) const
{
    const Json* v = value(key);
    // The type test must come first, because get_ref throws on a mismatch.
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<double> Options::number(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<bool> Options::boolean(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

QStringList Options::textList(const QString& key) const
{
    QStringList texts;
    const Json* v = value(key);
    if (!v)
        return texts;
    if (v->is_string()) {
        texts << QString::fromStdString(v->get_ref<const std::string&>());
    } else if (v->is_array()) {
        // Entries that are not texts are skipped: ["a", 1, "b"] gives "a", "b".
        for (const Json& entry : *v) {
            if (entry.is_string())
                texts << QString::fromStdString(entry.get_ref<const std::string&>());
        }
    }
    return texts;
}

std::vector<double> Options::numberList(const QString& key) const
{
    std::vector<double> numbers;
    const Json* v = value(key);
    if (!v)
        return numbers;
    if (v->is_number()) {
        numbers.push_back(v->get<double>());
    } else if (v->is_array()) {
        for (const Json& entry : *v) {
            if (entry.is_number())
                numbers.push_back(entry.get<double>());
        }
    }
    return numbers;
}

std::optional<Range> Options::range(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !(v->is_number() || v->is_array()))
        return std::nullopt;
    const std::vector<double> numbers = numberList(key);
    // An empty list, or one without numbers, has no bounds to dereference below.
    if (numbers.empty())
        return std::nullopt;
    // [7, 3, 5] gives 3..7.
    const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
    return Range {*lo, *hi, std::nullopt};
}

std::optional<std::vector<std::pair<QString, double>>> Options::variantWeights(const QString& key) const
{
    const Json* v = value(key);
    // A present but empty list passes and returns an empty vector, distinct from nullopt.
    if (!v || !(v->is_object() || v->is_string() || v->is_array()))
        return std::nullopt;
    std::vector<std::pair<QString, double>> weights;
    QHash<QString, std::size_t> seen;
    // seen maps a name to its position in weights, so a repeated name keeps its first place and
    // takes the latest weight.
    auto put = [&](const QString& name, double weight) {
        if (auto found = seen.constFind(name); found != seen.constEnd()) {
            weights[*found].second = weight;
            return;
        }
        seen.insert(name, weights.size());
        weights.emplace_back(name, weight);
    };
    if (v->is_object()) {
        for (const auto& [name, weight] : v->items()) {
            if (weight.is_number())
                put(QString::fromStdString(name), weight.get<double>());
        }
    } else {
        // Texts carry no weight, so each name counts equally, and ["a", "b", "a"] gives a and b
        // once each.
        for (const QString& name : textList(key))
            put(name, 1);
    }
    return weights;
}

} // namespace kladdora::avatars
