// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/options.h"
#include "avatars/resolver.h"
#include "avatars/style.h"
#include "testkit/qstring_printer.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kladdora::avatars;

namespace {

const char* kBackground = R"("background": {"values": ["#0369a1", "#1d4ed8", "#4338ca", "#6d28d9", "#a21caf", "#be185d",
    "#be123c", "#c2410c", "#b45309", "#047857", "#0f766e", "#1e293b"]})";

Style styleWithColors(const std::string& colors)
{
    return Style::parse(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "colors": {)" + colors + "}}");
}

Resolver resolverFor(const Style& style, const char* options)
{
    return Resolver(style, Options::validate(Json::parse(options)));
}

// A component with mood-tagged variants and two animation variants.
Style taggedStyle()
{
    return Style::parse(std::string(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {
        "face": {"width": 10, "height": 10, "variants": {
            "grin": {"elements": [], "tags": ["mood:happy"]},
            "frown": {"elements": [], "tags": ["mood:sad"]},
            "plain": {"elements": []},
            "spin": {"elements": [], "tags": ["animation", "mood:happy"], "weight": 0},
            "wobble": {"elements": [], "tags": ["animation"], "weight": 0}}},
        "other": {"extends": "face"}}})"));
}

// Every variant that a tag filter can give, over many seeds.
QSet<QString> reachable(const Style& style, const std::string& tags, const QString& component = QStringLiteral("face"))
{
    QSet<QString> seen;
    for (int i = 0; i < 400; ++i) {
        Json options = Json::parse(R"({"tags": )" + tags + "}");
        options["seed"] = std::to_string(i);
        Resolver resolver(style, Options::validate(options));
        if (auto variant = resolver.variant(component))
            seen.insert(*variant);
    }
    return seen;
}

} // namespace

TEST(Resolver, TwelveColourPaletteGivesOneColour)
{
    const Style style = styleWithColors(kBackground);
    // The shuffled list's first colour, from the independent reference.
    const std::pair<const char*, const char*> expected[]
        = {{"a", "#b45309"}, {"seed-0", "#a21caf"}, {"Anna Lena Meyer", "#a21caf"}};
    for (const auto& [seed, colour] : expected) {
        Json options = Json::object();
        options["seed"] = seed;
        Resolver resolver(style, Options::validate(options));
        EXPECT_EQ(resolver.color(QStringLiteral("background")), QStringList {QString::fromLatin1(colour)}) << seed;
        EXPECT_EQ(resolver.colorFill(QStringLiteral("background")), QStringLiteral("solid"));
    }
}

TEST(Resolver, FixedOrderGivenColoursMakeAGradient)
{
    const Style style = styleWithColors(kBackground);
    Resolver resolver = resolverFor(style, R"({"seed": "x", "backgroundColor": ["#fff", "#000"],
        "backgroundColorOrder": "fixed", "backgroundColorFill": "linear"})");
    EXPECT_EQ(resolver.color(QStringLiteral("background")),
        (QStringList {QStringLiteral("#ffffff"), QStringLiteral("#000000")}));

    // Fixed order without given colours sorts the palette and takes two stops.
    Resolver sorted = resolverFor(style, R"({"backgroundColorOrder": "fixed", "backgroundColorFill": "radial"})");
    EXPECT_EQ(sorted.color(QStringLiteral("background")),
        (QStringList {QStringLiteral("#0369a1"), QStringLiteral("#047857")}));

    // Stops from an option: integer over 3..3.
    Resolver three = resolverFor(
        style, R"({"backgroundColorOrder": "fixed", "backgroundColorFill": "linear", "backgroundColorFillStops": 3})");
    EXPECT_EQ(three.color(QStringLiteral("background")).size(), 3);

    // Hex forms: "#" optional, lower case, short forms doubled, alpha kept.
    Resolver forms
        = resolverFor(style, R"({"backgroundColor": ["ABC", "#abcd", "#A1B2C3"], "backgroundColorOrder": "fixed",
        "backgroundColorFill": "linear"})");
    EXPECT_EQ(forms.color(QStringLiteral("background")),
        (QStringList {QStringLiteral("#aabbcc"), QStringLiteral("#aabbccdd"), QStringLiteral("#a1b2c3")}));
}

TEST(Resolver, ContrastAndNotEqualPalettes)
{
    const Style style = styleWithColors(R"(
        "bg": {"values": ["#ffffff"]},
        "ink": {"values": ["#777777", "#000000", "#eeeeee", "#333333"], "contrastTo": "bg"},
        "skin": {"values": ["#ffffff80", "#123456", "#000000"], "notEqualTo": ["bg", "ink"]},
        "only": {"values": ["#ffffff"], "notEqualTo": ["bg"]})");
    Resolver resolver = resolverFor(style, R"({"seed": "s", "inkColorFill": "linear", "inkColorFillStops": 4})");
    // Sorted by contrast against white, highest first; kept in that order.
    EXPECT_EQ(resolver.color(QStringLiteral("ink")),
        (QStringList {QStringLiteral("#000000"), QStringLiteral("#333333"), QStringLiteral("#777777"),
            QStringLiteral("#eeeeee")}));
    // Colours equal to another palette's (compared without alpha) are dropped.
    EXPECT_EQ(resolver.color(QStringLiteral("skin")), QStringList {QStringLiteral("#123456")});
    // When nothing would remain the list stays as it is.
    EXPECT_EQ(resolver.color(QStringLiteral("only")), QStringList {QStringLiteral("#ffffff")});

    // Nested resolutions are remembered, in the order first finished.
    QStringList keys;
    for (const auto& [key, value] : resolver.memo())
        keys << key;
    EXPECT_EQ(keys,
        (QStringList {QStringLiteral("inkColorFill"), QStringLiteral("bgColorFill"), QStringLiteral("bgColor"),
            QStringLiteral("inkColor"), QStringLiteral("skinColorFill"), QStringLiteral("skinColor"),
            QStringLiteral("onlyColorFill"), QStringLiteral("onlyColor")}));

    // A palette the style does not define: given colours or nothing.
    EXPECT_EQ(resolver.color(QStringLiteral("missing")), QStringList {});
    Resolver given = resolverFor(style, R"({"missingColor": "#abc"})");
    EXPECT_EQ(given.color(QStringLiteral("missing")), QStringList {QStringLiteral("#aabbcc")});
}

TEST(Resolver, VariantOptionsAndProbability)
{
    const Style style = taggedStyle();
    // Only names of real variants count; none left means not drawn.
    EXPECT_EQ(resolverFor(style, R"({"faceVariant": "nope"})").variant(QStringLiteral("face")), std::nullopt);
    EXPECT_EQ(resolverFor(style, R"({"faceVariant": ["nope", "frown"]})").variant(QStringLiteral("face")),
        QStringLiteral("frown"));
    // A weight-0 variant named by the option is drawn.
    EXPECT_EQ(resolverFor(style, R"({"faceVariant": {"spin": 1, "grin": 0}})").variant(QStringLiteral("face")),
        QStringLiteral("spin"));
    // An alias reads the options of its target.
    EXPECT_EQ(
        resolverFor(style, R"({"faceVariant": "plain"})").variant(QStringLiteral("other")), QStringLiteral("plain"));
    EXPECT_EQ(
        resolverFor(style, R"({"otherVariant": "plain", "faceVariant": "grin"})").variant(QStringLiteral("other")),
        QStringLiteral("grin"));
    // Probability 0 hides the component; the result is remembered as none.
    Resolver hidden = resolverFor(style, R"({"faceProbability": 0})");
    EXPECT_EQ(hidden.variant(QStringLiteral("face")), std::nullopt);
    ASSERT_EQ(hidden.memo().size(), 1u);
    EXPECT_EQ(hidden.memo().front().first, QStringLiteral("faceVariant"));
    EXPECT_TRUE(hidden.memo().front().second.is_null());
    // Unknown components resolve to none.
    EXPECT_EQ(resolverFor(style, "{}").variant(QStringLiteral("ghost")), std::nullopt);
    // Without options the weight-0 animation variants never appear.
    EXPECT_EQ(reachable(style, "[]"),
        (QSet<QString> {QStringLiteral("grin"), QStringLiteral("frown"), QStringLiteral("plain")}));
}

TEST(Resolver, TagFilters)
{
    const Style style = taggedStyle();
    const QString grin = QStringLiteral("grin"), frown = QStringLiteral("frown"), plain = QStringLiteral("plain"),
                  spin = QStringLiteral("spin"), wobble = QStringLiteral("wobble");
    // mood:happy keeps the happy variants and those without a mood. spin and
    // wobble still pass but weigh 0.
    EXPECT_EQ(reachable(style, R"("mood:happy")"), (QSet<QString> {grin, plain}));
    EXPECT_EQ(reachable(style, R"(["mood:happy", "!animation"])"), (QSet<QString> {grin, plain}));
    // A bare include keeps only variants that have the category.
    EXPECT_EQ(reachable(style, R"("mood")"), (QSet<QString> {grin, frown}));
    // ... unless it is also excluded, or no variant has it.
    EXPECT_EQ(reachable(style, R"(["mood", "!mood"])"), (QSet<QString> {plain}));
    EXPECT_EQ(reachable(style, R"("colour")"), (QSet<QString> {grin, frown, plain}));
    EXPECT_EQ(reachable(style, R"("!mood:sad")"), (QSet<QString> {grin, plain}));
    // With all positive weights gone the zero weights decide among the rest.
    EXPECT_EQ(reachable(style, R"("animation")"), (QSet<QString> {spin, wobble}));
    EXPECT_EQ(reachable(style, R"(["animation", "mood:sad"])"), (QSet<QString> {wobble}));
    // An alias filters its target's variants.
    EXPECT_EQ(reachable(style, R"("!animation")", QStringLiteral("other")), (QSet<QString> {grin, frown, plain}));

    const auto tokens = Options::validate(Json::parse(R"({"tags": ["!mood:sad", "animation"]})")).tagFilter();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], (TagFilterToken {QStringLiteral("mood"), QStringLiteral("sad"), true}));
    EXPECT_EQ(tokens[1], (TagFilterToken {QStringLiteral("animation"), std::nullopt, false}));
}

TEST(Resolver, DefaultsAndOptionValues)
{
    const Style style = taggedStyle();
    Resolver defaults = resolverFor(style, "{}");
    EXPECT_EQ(defaults.seed(), QString());
    EXPECT_FALSE(defaults.idRandomization());
    EXPECT_EQ(defaults.fontFamily(), QStringLiteral("system-ui"));
    EXPECT_EQ(defaults.fontWeight(), 400);
    EXPECT_EQ(defaults.title(), std::nullopt);
    EXPECT_EQ(defaults.size(), std::nullopt);
    EXPECT_EQ(defaults.flip(), QStringLiteral("none"));
    EXPECT_EQ(defaults.scale(), 1);
    EXPECT_EQ(defaults.rotate(), 0);
    EXPECT_EQ(defaults.translateX(), 0);
    EXPECT_EQ(defaults.translateY(), 0);
    EXPECT_EQ(defaults.borderRadius(), 0);
    EXPECT_EQ(defaults.colorAngle(QStringLiteral("x")), 0);

    Resolver set
        = resolverFor(style, R"({"seed": "a", "idRandomization": true, "fontWeight": [400, 700, 1000], "title": "T",
        "size": 48, "flip": "vertical", "scale": 2, "rotate": [10, 10], "borderRadius": [50, 0]})");
    EXPECT_TRUE(set.idRandomization());
    EXPECT_EQ(set.fontWeight(), 700);
    EXPECT_EQ(set.title(), QStringLiteral("T"));
    EXPECT_EQ(set.size(), 48);
    EXPECT_EQ(set.flip(), QStringLiteral("vertical"));
    EXPECT_EQ(set.scale(), 2);
    EXPECT_EQ(set.rotate(), 10);
    const double radius = set.borderRadius();
    EXPECT_GE(radius, 0);
    EXPECT_LE(radius, 50);
    EXPECT_EQ(radius, set.borderRadius());
}

TEST(Resolver, ComponentTransformsUseTheComponentRanges)
{
    const Style style
        = Style::parse(std::string(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {
        "hat": {"width": 10, "height": 10, "variants": {}, "rotate": {"min": 30, "max": 30},
                "translate": {"x": {"min": -10, "max": 10, "step": 5}}, "scale": {"min": 2, "max": 1}},
        "cap": {"extends": "hat"}}})"));
    Resolver resolver = resolverFor(style, R"({"seed": "s"})");
    const ComponentTransform hat = resolver.componentTransform(QStringLiteral("hat"));
    EXPECT_EQ(hat.rotate, 30);
    EXPECT_TRUE(hat.translateX == -10 || hat.translateX == -5 || hat.translateX == 0 || hat.translateX == 5
        || hat.translateX == 10);
    EXPECT_EQ(hat.translateY, 0);
    EXPECT_GE(hat.scale, 1);
    EXPECT_LE(hat.scale, 2);
    // The alias uses the target's ranges under its own keys.
    const ComponentTransform cap = resolver.componentTransform(QStringLiteral("cap"));
    EXPECT_EQ(cap.rotate, 30);
    const ComponentTransform none = resolver.componentTransform(QStringLiteral("ghost"));
    EXPECT_EQ(none.scale, 1);
    EXPECT_EQ(none.rotate, 0);

    QStringList keys;
    for (const auto& [key, value] : resolver.memo())
        keys << key;
    EXPECT_EQ(keys.mid(0, 4),
        (QStringList {QStringLiteral("hatRotate"), QStringLiteral("hatTranslateX"), QStringLiteral("hatTranslateY"),
            QStringLiteral("hatScale")}));
    EXPECT_TRUE(keys.contains(QStringLiteral("capScale")));
}

TEST(ColorMath, HexFormsAndLuminance)
{
    EXPECT_EQ(color_math::hexForm(QStringLiteral("ABC")), QStringLiteral("#aabbcc"));
    EXPECT_EQ(color_math::hexForm(QStringLiteral("#1234")), QStringLiteral("#11223344"));
    EXPECT_EQ(color_math::hexForm(QStringLiteral("#12345")), QStringLiteral("#12345"));
    EXPECT_DOUBLE_EQ(color_math::luminance(QStringLiteral("#ffffff")), 1.0);
    EXPECT_DOUBLE_EQ(color_math::luminance(QStringLiteral("#000000")), 0.0);
    EXPECT_NEAR(color_math::luminance(QStringLiteral("#ff0000")), 0.2126, 1e-12);
    // Missing channels count as 0.
    EXPECT_DOUBLE_EQ(color_math::luminance(QStringLiteral("#ff")), color_math::luminance(QStringLiteral("#ff0000")));
    EXPECT_DOUBLE_EQ(color_math::contrastRatio(1, 0), 21);
}
