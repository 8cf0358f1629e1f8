// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/options.h"
#include "avatars/prng.h"
#include "avatars/style.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kladdora::avatars {

// A component's rotation (degrees), shift (percent of its box) and scale.
struct ComponentTransform {
    double rotate = 0;
    double translateX = 0;
    double translateY = 0;
    double scale = 1;
};

// Makes every choice of one avatar from its options and style: variants,
// visibility, colours, fills, angles, transforms, fonts and flips. Each value
// is computed once and kept in the memo under its key, in the order first
// asked for ("none" values included); the memo becomes the avatar's resolved
// options.
class Resolver {
public:
    Resolver(Style style, Options options);

    QString seed() const { return m_prng.seed(); }
    bool idRandomization();
    QString fontFamily();
    double fontWeight();
    std::optional<QString> title();
    std::optional<double> size();
    QString flip();
    double scale();
    double rotate();
    double translateX();
    double translateY();
    double borderRadius();

    // The variant drawn for the component referenced as `component`, or
    // none when it is missing, not drawn, or has no candidate left.
    std::optional<QString> variant(const QString& component);
    ComponentTransform componentTransform(const QString& component);

    // The colours of a palette (hex form, "#rrggbb…"). Throws
    // CircularColorReferenceError for palettes that refer to each other in
    // a loop.
    QStringList color(const QString& palette);
    QString colorFill(const QString& palette);
    double colorAngle(const QString& palette);

    using MemoEntry = std::pair<QString, Json>;
    const std::vector<MemoEntry>& memo() const { return m_memo; }

    const Style& style() const { return m_style; }
    const Options& options() const { return m_options; }
    const Prng& prng() const { return m_prng; }

private:
    const Json* memoized(const QString& key) const;
    void remember(const QString& key, Json value);
    double rangeValue(const QString& key, double fallback);
    double componentValue(const QString& key, const std::optional<Range>& range, double fallback);
    bool passesTagFilter(const Component& component, const ComponentVariant& variant) const;
    struct PalettePlan;
    Q_NEVER_INLINE PalettePlan planPalette(const QString& palette);
    Q_NEVER_INLINE QStringList orderedColors(
        const QString& palette, const PalettePlan& plan, const QStringList& list) const;

    Style m_style;
    Options m_options;
    Prng m_prng;
    QStringList m_resolving;
    std::vector<MemoEntry> m_memo;
    QHash<QString, std::size_t> m_memoIndex;
};

// Colour helpers used by the resolver.
namespace color_math {

// "#" removed once, lower-cased, 3 and 4 digits doubled to 6 and 8, "#" added.
QString hexForm(const QString& color);
// WCAG 2 relative luminance of a hex colour (alpha ignored).
double luminance(const QString& hexColor);
// (max + 0.05) / (min + 0.05) of two luminances.
double contrastRatio(double a, double b);

} // namespace color_math

} // namespace kladdora::avatars
