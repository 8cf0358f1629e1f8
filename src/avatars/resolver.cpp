// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/resolver.h"

#include "avatars/text_forms.h"
#include "avatars/validation_error.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace kladdora::avatars {

namespace color_math {

// Turns a style and a set of options into the concrete choices for one avatar. A typical accessor
// builds a key, returns the memo entry under it if there is one, and otherwise reads the options,
// draws with m_prng under a key where a choice is open, and calls remember(). Palettes take a
// longer path: color() gets a plan from planPalette(), resolves the palettes it refers to by
// calling itself, then ranks, filters, orders and cuts the list. m_resolving holds the palettes in
// progress so that a loop is noticed. The colour helpers at the top supply the normal form and the
// contrast figures used there.
QString hexForm(const QString& color)
{
    QString digits = color.startsWith(QLatin1Char('#')) ? color.mid(1) : color;
    digits = digits.toLower();
    // "#F0a" arrives here as "f0a" and leaves as "ff00aa". Other lengths pass through undoubled,
    // and nothing checks that the characters are hex digits.
    if (digits.size() == 3 || digits.size() == 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    return QLatin1Char('#') + digits;
}

namespace {

const std::array<double, 256>& linearTable()
{
    // Built on the first call and shared afterwards, so std::pow runs once per possible channel
    // value and not once per colour.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values {};
        for (int c = 0; c < 256; ++c) {
            const double v = c / 255.0;
            // The sRGB transfer curve, linear near black: 10 / 255 = 0.0392 takes the division, 11
            // / 255 = 0.0431 already takes the power.
            values[static_cast<std::size_t>(c)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

// Reads two hex digits at offset. Text that is too short or unparsable counts as 0, and the range
// test also turns a signed pair such as "-1" into 0, so the result stays within 0 to 255 as the
// table lookups in luminance() require.
int channel(QStringView digits, qsizetype offset)
{
    if (digits.size() < offset + 2)
        return 0;
    bool ok = false;
    const int value = digits.mid(offset, 2).toInt(&ok, 16);
    return ok && value >= 0 && value < 256 ? value : 0;
}

} // namespace

// Expects the six or eight digits that hexForm() produces. With "#fff" the first channel would
// read as 255 and the other two as 0, because their offsets run past the end.
double luminance(const QString& hexColor)
{
    const QStringView digits = QStringView(hexColor).mid(hexColor.startsWith(QLatin1Char('#')) ? 1 : 0);
    const auto& lin = linearTable();
    return 0.2126 * lin[static_cast<std::size_t>(channel(digits, 0))]
        + 0.7152 * lin[static_cast<std::size_t>(channel(digits, 2))]
        + 0.0722 * lin[static_cast<std::size_t>(channel(digits, 4))];
}

// The argument order does not matter. Black against white gives 1.05 / 0.05 = 21, equal luminances
// give 1, and the added 0.05 keeps the divisor above zero for black.
double contrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace color_math

namespace {

Json textJson(const QString& text)
{
    return Json(text.toStdString());
}

// The type test comes first because get_ref throws when the value is not a string; such values
// become a null QString.
QString jsonText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString();
}

QStringList jsonTextList(const Json& value)
{
    QStringList texts;
    if (value.is_array()) {
        for (const Json& entry : value)
            texts << jsonText(entry);
    }
    return texts;
}

// A tag is either a bare category or "category:value". The colon in the prefix keeps the category
// "hair" from matching a tag such as "hairy:long".
bool hasCategory(const ComponentVariant& variant, const QString& category)
{
    const QString prefix = category + QLatin1Char(':');
    for (const QString& tag : variant.tags) {
        if (tag == category || tag.startsWith(prefix))
            return true;
    }
    return false;
}

bool hasCategoryValue(const ComponentVariant& variant, const QString& category, const QString& value)
{
    const QString wanted = category + QLatin1Char(':') + value;
    return variant.tags.contains(wanted);
}

QStringList firstN(const QStringList& list, double count)
{
    // Written as a negation so that NaN also ends up here; a test for count <= 0 would let it
    // through to the cast.
    if (!(count > 0))
        return {};
    // Compared as doubles before the cast, so a huge or infinite count never reaches the integer
    // conversion. A fraction is cut off below: 2.7 keeps two entries.
    if (count >= static_cast<double>(list.size()))
        return list;
    return list.first(static_cast<qsizetype>(count));
}

} // namespace

// The seed is read from m_options, not from the parameter, which has been moved from by then. This
// depends on m_options being declared before m_prng in the class.
Resolver::Resolver(Style style, Options options)
    : m_style(std::move(style))
    , m_options(std::move(options))
    , m_prng(m_options.text(QStringLiteral("seed")).value_or(QString()))
{
}

// Null means the key was never stored, whereas a stored JSON null means the answer is known to be
// "none". The pointer refers into m_memo and may dangle after the next remember() call, so callers
// use it at once.
const Json* Resolver::memoized(const QString& key) const
{
    auto found = m_memoIndex.constFind(key);
    return found == m_memoIndex.constEnd() ? nullptr : &m_memo[*found].second;
}

void Resolver::remember(const QString& key, Json value)
{
    if (auto found = m_memoIndex.constFind(key); found != m_memoIndex.constEnd()) {
        // Overwriting in place leaves the entry at its first position in memo().
        m_memo[*found].second = std::move(value);
        return;
    }
    // The size before the append is the index of the new entry, so this line has to precede
    // emplace_back.
    m_memoIndex.insert(key, m_memo.size());
    m_memo.emplace_back(key, std::move(value));
}

bool Resolver::idRandomization()
{
    const QString key = QStringLiteral("idRandomization");
    if (const Json* known = memoized(key))
        return known->is_boolean() && known->get<bool>();
    const bool value = m_options.boolean(key).value_or(false);
    remember(key, value);
    return value;
}

// One key serves as option name, draw label and memo key. The fallback is stored too, so memo()
// shows the value in effect even when pick() yields nothing.
QString Resolver::fontFamily()
{
    const QString key = QStringLiteral("fontFamily");
    if (const Json* known = memoized(key))
        return jsonText(*known);
    const QString value = m_prng.pick(key, m_options.textList(key)).value_or(QStringLiteral("system-ui"));
    remember(key, textJson(value));
    return value;
}

double Resolver::fontWeight()
{
    const QString key = QStringLiteral("fontWeight");
    if (const Json* known = memoized(key))
        return known->get<double>();
    const double value = m_prng.pick(key, m_options.numberList(key)).value_or(400);
    remember(key, value);
    return value;
}

std::optional<QString> Resolver::title()
{
    const QString key = QStringLiteral("title");
    if (const Json* known = memoized(key))
        return known->is_string() ? std::optional<QString>(jsonText(*known)) : std::nullopt;
    const std::optional<QString> value = m_options.text(key);
    // Null is stored for a missing title, which lets later calls answer from the memo without
    // reading the options again.
    remember(key, value ? textJson(*value) : Json(nullptr));
    return value;
}

std::optional<double> Resolver::size()
{
    const QString key = QStringLiteral("size");
    if (const Json* known = memoized(key))
        return known->is_number() ? std::optional<double>(known->get<double>()) : std::nullopt;
    const std::optional<double> value = m_options.number(key);
    remember(key, value ? Json(*value) : Json(nullptr));
    return value;
}

QString Resolver::flip()
{
    const QString key = QStringLiteral("flip");
    if (const Json* known = memoized(key))
        return jsonText(*known);
    const QString value = m_prng.pick(key, m_options.textList(key)).value_or(QStringLiteral("none"));
    remember(key, textJson(value));
    return value;
}

// Draws only when the options hold a range for the key; otherwise the fallback is used without a
// draw. Either result is remembered.
double Resolver::rangeValue(const QString& key, double fallback)
{
    if (const Json* known = memoized(key))
        return known->get<double>();
    const std::optional<Range> range = m_options.range(key);
    const double value = range ? m_prng.floatValue(key, *range) : fallback;
    remember(key, value);
    return value;
}

double Resolver::scale()
{
    // 1 is the neutral factor for scaling; the rotation, shifts and radius below use 0 for the
    // same reason.
    return rangeValue(QStringLiteral("scale"), 1);
}
double Resolver::rotate()
{
    return rangeValue(QStringLiteral("rotate"), 0);
}
double Resolver::translateX()
{
    return rangeValue(QStringLiteral("translateX"), 0);
}
double Resolver::translateY()
{
    return rangeValue(QStringLiteral("translateY"), 0);
}
double Resolver::borderRadius()
{
    return rangeValue(QStringLiteral("borderRadius"), 0);
}

// For a component "b" that extends "a", the options "aProbability" and "aVariant" are read, while
// the draws and the memo entry use "bProbability" and "bVariant".
std::optional<QString> Resolver::variant(const QString& componentName)
{
    const QString key = componentName + QStringLiteral("Variant");
    if (const Json* known = memoized(key))
        return known->is_string() ? std::optional<QString>(jsonText(*known)) : std::nullopt;

    // The lambda gathers every early "none" exit into one result, so the code after it remembers
    // that outcome as well.
    auto resolve = [&]() -> std::optional<QString> {
        const Component* component = m_style.components().find(componentName);
        if (!component)
            return std::nullopt;
        // Options are read under the alias target's name, draws use the
        // name the element referenced.
        const QString target = component->extends().value_or(componentName);
        // The option wins over the style's own probability, and 100 applies when neither is set.
        const double likelihood
            = m_options.number(target + QStringLiteral("Probability")).value_or(component->probability().value_or(100));
        if (!m_prng.boolean(componentName + QStringLiteral("Probability"), likelihood))
            return std::nullopt;

        std::vector<std::pair<QString, double>> candidates;
        const auto& variants = component->variants();
        // Weights from the options replace those of the style and bypass the tag filter. Names the
        // component does not have are dropped.
        if (auto chosen = m_options.variantWeights(target + QStringLiteral("Variant"))) {
            for (const auto& [name, weight] : *chosen) {
                if (variants.contains(name))
                    candidates.emplace_back(name, weight);
            }
        } else {
            const bool filtered = !m_options.tagFilter().empty();
            for (const auto& [name, variant] : variants) {
                if (!filtered || passesTagFilter(*component, variant))
                    candidates.emplace_back(name, variant.weight);
            }
        }
        return m_prng.weightedPick(key, candidates);
    };

    const std::optional<QString> value = resolve();
    remember(key, value ? textJson(*value) : Json(nullptr));
    return value;
}

// Each block can only reject, so a variant passes when it survives all of them. The bare excludes
// are collected first because the bare includes further down consult them.
bool Resolver::passesTagFilter(const Component& component, const ComponentVariant& variant) const
{
    const auto& tokens = m_options.tagFilter();
    QSet<QString> bareExcludes;
    for (const TagFilterToken& token : tokens) {
        if (token.exclude && !token.value)
            bareExcludes.insert(token.category);
    }

    // Categories with listed values: a variant that has the category must
    // have one of the listed values.
    QHash<QString, QStringList> includes;
    for (const TagFilterToken& token : tokens) {
        if (!token.exclude && token.value)
            includes[token.category] << *token.value;
    }
    for (auto it = includes.constBegin(); it != includes.constEnd(); ++it) {
        // A variant without the category is left alone. With includes "hair:long" and
        // "hair:short", the tag "hair:long" passes, "hair:curly" fails, a bare "hair" fails too,
        // and a variant with no hair tag passes.
        if (!hasCategory(variant, it.key()))
            continue;
        const bool listed = std::any_of(it.value().begin(), it.value().end(),
            [&](const QString& value) { return hasCategoryValue(variant, it.key(), value); });
        if (!listed)
            return false;
    }

    // Bare includes count only when not also excluded and carried by at
    // least one variant of the component.
    for (const TagFilterToken& token : tokens) {
        if (token.exclude || token.value || bareExcludes.contains(token.category))
            continue;
        // Without this test, a bare include of a category that the component never uses would
        // reject all of its variants.
        const bool carried = std::any_of(component.variants().begin(), component.variants().end(),
            [&](const auto& entry) { return hasCategory(entry.second, token.category); });
        if (carried && !hasCategory(variant, token.category))
            return false;
    }

    for (const TagFilterToken& token : tokens) {
        if (!token.exclude)
            continue;
        // An exclude with a value rejects that exact tag only; a bare one rejects the whole
        // category, with or without a value.
        if (token.value ? hasCategoryValue(variant, token.category, *token.value)
                        : hasCategory(variant, token.category))
            return false;
    }
    return true;
}

// Works like rangeValue(), except that the caller hands in the range, taken from the style's
// component and not from the options.
double Resolver::componentValue(const QString& key, const std::optional<Range>& range, double fallback)
{
    if (const Json* known = memoized(key))
        return known->get<double>();
    const double value = range ? m_prng.floatValue(key, *range) : fallback;
    remember(key, value);
    return value;
}

ComponentTransform Resolver::componentTransform(const QString& componentName)
{
    const Component* component = m_style.components().find(componentName);
    // Gives the conditionals below an empty range for an unknown component, which then gets the
    // neutral values 0, 0, 0 and 1, remembered like drawn ones.
    static const std::optional<Range> none;
    ComponentTransform transform;
    transform.rotate
        = componentValue(componentName + QStringLiteral("Rotate"), component ? component->rotate() : none, 0);
    transform.translateX
        = componentValue(componentName + QStringLiteral("TranslateX"), component ? component->translate().x : none, 0);
    transform.translateY
        = componentValue(componentName + QStringLiteral("TranslateY"), component ? component->translate().y : none, 0);
    transform.scale = componentValue(componentName + QStringLiteral("Scale"), component ? component->scale() : none, 1);
    return transform;
}

QString Resolver::colorFill(const QString& palette)
{
    const QString key = palette + QStringLiteral("ColorFill");
    if (const Json* known = memoized(key))
        return jsonText(*known);
    const QString value = m_prng.pick(key, m_options.textList(key)).value_or(QStringLiteral("solid"));
    remember(key, textJson(value));
    return value;
}

double Resolver::colorAngle(const QString& palette)
{
    return rangeValue(palette + QStringLiteral("ColorAngle"), 0);
}

// What color() needs besides the palettes it refers to; computed outside the
// recursive function so that long chains of palettes use little stack.
struct Resolver::PalettePlan {
    // Null when the style has no such palette. Otherwise it points into the data held by m_style.
    const ColorDefinition* definition = nullptr;
    QStringList source;
    bool fixedOrder = false;
    // True only for a fixed order with colours given in the options. The given order and its
    // duplicates then stay, and contrast ranking is skipped.
    bool keepGiven = false;
    // Number of colours color() keeps at most; 1 is the value for a solid fill.
    double stopCount = 1;
};

Resolver::PalettePlan Resolver::planPalette(const QString& palette)
{
    PalettePlan plan;
    const QString key = palette + QStringLiteral("Color");
    // Telling a missing option from an empty one matters: a missing option falls back to the
    // style's values, an empty list leaves the palette without colours.
    const std::optional<QStringList> given
        = m_options.contains(key) ? std::optional<QStringList>(m_options.textList(key)) : std::nullopt;
    plan.definition = m_style.colors().find(palette);

    for (const QString& entry : given ? *given : plan.definition ? plan.definition->values : QStringList())
        plan.source << color_math::hexForm(entry);

    const QString order = m_options.text(palette + QStringLiteral("ColorOrder")).value_or(QStringLiteral("random"));
    plan.fixedOrder = order == QStringLiteral("fixed");
    plan.keepGiven = plan.fixedOrder && given.has_value();

    // Asking for the fill also remembers it, so its memo entry precedes that of the palette's
    // colours.
    if (colorFill(palette) != QStringLiteral("solid")) {
        const QString stopsKey = palette + QStringLiteral("ColorFillStops");
        if (const std::optional<Range> stops = m_options.range(stopsKey))
            plan.stopCount = m_prng.integer(stopsKey, *stops);
        else
            plan.stopCount = plan.keepGiven ? static_cast<double>(plan.source.size()) : 2;
    }
    return plan;
}

QStringList Resolver::orderedColors(const QString& palette, const PalettePlan& plan, const QStringList& list) const
{
    if (plan.keepGiven)
        return list;
    // A fixed order for colours from the style means sorted by text without duplicates: "#ff0000",
    // "#00ff00", "#ff0000" becomes "#00ff00", "#ff0000".
    if (plan.fixedOrder) {
        QStringList unique;
        QSet<QString> seen;
        for (const QString& entry : list) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                unique << entry;
            }
        }
        std::stable_sort(
            unique.begin(), unique.end(), [](const QString& a, const QString& b) { return lessByCodeUnits(a, b); });
        return unique;
    }
    return m_prng.shuffle(palette + QStringLiteral("Color"), list);
}

namespace {

// Highest contrast against the reference first; equal ratios keep their order.
Q_NEVER_INLINE QStringList sortedByContrast(const QStringList& colors, const QString& reference)
{
    const double referenceLuminance = color_math::luminance(reference);
    // Ratios are computed once per colour here, not again for each comparison in the sort.
    std::vector<std::pair<double, QString>> ranked;
    for (const QString& entry : colors)
        ranked.emplace_back(color_math::contrastRatio(color_math::luminance(entry), referenceLuminance), entry);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList sorted;
    for (const auto& entry : ranked)
        sorted << entry.second;
    return sorted;
}

// Drops colours whose "#rrggbb" part another palette uses, unless none
// would remain.
Q_NEVER_INLINE QStringList withoutColorsOf(const QStringList& colors, const QStringList& others)
{
    QSet<QString> taken;
    // Seven characters cover "#" and six digits, so "#ff000080" and "#ff0000" count as the same
    // colour. Both lists must already be in hexForm() shape.
    for (const QString& entry : others)
        taken.insert(entry.left(7));
    QStringList kept;
    for (const QString& entry : colors) {
        if (!taken.contains(entry.left(7)))
            kept << entry;
    }
    return kept.isEmpty() ? colors : kept;
}

} // namespace

QStringList Resolver::color(const QString& palette)
{
    if (const Json* known = memoized(palette + QStringLiteral("Color")))
        return jsonTextList(*known);

    const PalettePlan plan = planPalette(palette);
    QStringList result;
    // A palette unknown to the style has no references to others, so it needs neither the
    // recursion nor the loop check.
    if (!plan.definition) {
        result = firstN(orderedColors(palette, plan, plan.source), plan.stopCount);
    } else {
        // m_resolving is the chain of calls still open. If "a" refers to "b" and "b" back to "a",
        // the error carries a, b, a; a palette that names itself is caught the same way.
        if (m_resolving.contains(palette))
            throw CircularColorReferenceError(m_resolving + QStringList {palette});
        m_resolving.append(palette);
        // The destructor removes the name on an exception too, so a circular reference does not
        // leave stale palettes in m_resolving for later calls.
        struct Pop {
            QStringList& stack;
            ~Pop() { stack.removeLast(); }
        } pop {m_resolving};

        QStringList list = plan.source;
        const std::optional<QString>& contrastTo = plan.definition->contrastTo;
        // When the given order is to be kept, the reference palette is not even resolved here, so
        // this step adds no memo entry for it.
        if (contrastTo && !contrastTo->isEmpty() && !plan.keepGiven) {
            const QStringList reference = color(*contrastTo);
            if (!reference.isEmpty())
                list = sortedByContrast(list, reference.front());
        }
        // Unlike the contrast ranking, this filter also applies to given colours in fixed order.
        if (!plan.definition->notEqualTo.isEmpty()) {
            QStringList others;
            for (const QString& other : plan.definition->notEqualTo)
                others += color(other);
            list = withoutColorsOf(list, others);
        }
        // A shuffle or text sort would undo the contrast ranking, so a palette with contrastTo
        // skips orderedColors(). The cut comes last: a solid fill keeps the best-ranked colour
        // that survived the filter, not one picked before it.
        result = firstN(contrastTo ? list : orderedColors(palette, plan, list), plan.stopCount);
    }

    Json stored = Json::array();
    for (const QString& entry : result)
        stored.push_back(textJson(entry));
    // Palettes resolved on the way are already in the memo by now, since their color() calls
    // returned earlier.
    remember(palette + QStringLiteral("Color"), std::move(stored));
    return result;
}

} // namespace kladdora::avatars
