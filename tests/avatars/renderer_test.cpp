// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar.h"
#include "avatars/renderer.h"
#include "avatars/resolver.h"
#include "avatars/style.h"
#include "avatars/svg_text.h"
#include "testkit/qstring_printer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kladdora::avatars;

namespace {

// Exercises every kind of element: definitions with and without ids,
// shared symbols, a component that is never drawn, elements whose children
// all render empty, variables and escaping.
const char* kTestStyle = R"j({
  "meta": {"license": {"name": "MIT", "url": "https://l.example/mit"}, "creator": {"name": "Ada <A&B>"},
           "source": {"name": "Test", "url": "https://s.example/"}},
  "attributes": {"fill": "none", "stroke-linecap": "round"},
  "canvas": {"width": 100, "height": 80, "elements": [
    {"type": "element", "name": "defs", "children": [
      {"type": "element", "name": "clipPath", "attributes": {"id": "c1"}, "children": [
        {"type": "element", "name": "rect", "attributes": {"width": "5", "height": "5"}}]},
      {"type": "element", "name": "linearGradient", "children": [{"type": "element", "name": "stop", "attributes": {"offset": "0"}}]},
      {"type": "element", "name": "g", "children": [{"type": "component", "name": "hat"}]}]},
    {"type": "component", "name": "eye", "attributes": {"transform": "translate(10 20)"}},
    {"type": "component", "name": "eye", "attributes": {"transform": "translate(60 20)", "opacity": ".5"}},
    {"type": "component", "name": "hat"},
    {"type": "element", "name": "g", "children": [{"type": "component", "name": "hat"}]},
    {"type": "element", "name": "g", "attributes": {"id": "keep"}, "children": [{"type": "component", "name": "hat"}]},
    {"type": "element", "name": "text", "attributes": {"font-family": {"type": "variable", "name": "fontFamily"},
      "font-weight": {"type": "variable", "name": "fontWeight"}, "x": "50"},
      "children": [{"type": "text", "value": {"type": "variable", "name": "initials"}}, {"type": "text", "value": " & <"}]}]},
  "components": {
    "eye": {"width": 20, "height": 10, "variants": {"round": {"elements": [
      {"type": "element", "name": "circle", "attributes": {"r": "3", "fill": {"type": "color", "name": "ink"}}}]}}},
    "hat": {"width": 10, "height": 10, "probability": 0, "variants": {"top": {"elements": [
      {"type": "element", "name": "rect", "attributes": {"id": "hatrect"}}]}}}},
  "colors": {"ink": {"values": ["#123"]}, "background": {"values": ["#fff", "#000"]}}
})j";

// The style is parsed on the first call and then shared as a const object, so the tests cannot
// change it for each other.
const Style& testStyle()
{
    static const Style style = Style::parse(std::string(kTestStyle));
    return style;
}

// Turns an option literal into the Json value that Avatar and Options::validate take.
Json options(const char* text)
{
    return Json::parse(text);
}

// Each range has equal ends, so every seed resolves to the same transform and the expected text
// can be written out. Shifts are percentages of the component's own box: 10 % of 40 is 4 and -50 %
// of 20 is -10. "bud" extends "leaf" without overriding anything, and the single variant has no
// elements.
Style transformStyle()
{
    return Style::parse(std::string(R"j({"canvas": {"width": 100, "height": 100, "elements": [
        {"type": "component", "name": "leaf", "attributes": {"transform": "translate(5 5)", "class": "l"}},
        {"type": "component", "name": "bud"}]},
      "components": {
        "leaf": {"width": 40, "height": 20, "rotate": {"min": 90, "max": 90}, "scale": {"min": 0.5, "max": 0.5},
                 "translate": {"x": {"min": 10, "max": 10}, "y": {"min": -50, "max": -50}},
                 "variants": {"a": {"elements": []}}},
        "bud": {"extends": "leaf"}}})j"));
}

} // namespace

TEST(SvgText, NumberText)
{
    // Values are rounded to five decimals and trailing zeros are dropped. Halves go toward
    // positive infinity: 0.000005 becomes 0.00001, but -0.000005 becomes 0, while -0.000006 is
    // past the half and gives -0.00001. A result of zero carries no minus sign.
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},
        {100.0 / 3, "33.33333"},
        {12.5, "12.5"},
        {1.0 / 3, "0.33333"},
        {-0.000001, "0"},
        {50, "50"},
        {-12.5, "-12.5"},
        {0.000005, "0.00001"},
        {-0.000005, "0"},
        {-0.000006, "-0.00001"},
        {2.0 / 3, "0.66667"},
        {-100.0 / 3, "-33.33333"},
        {1e6, "1000000"},
        {123456.000004, "123456"},
        {-0.0, "0"},
        {std::nan(""), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(svgNumberText(value), QString::fromLatin1(text)) << text;
}

TEST(SvgText, Escaping)
{
    // All five characters with a predefined XML entity are replaced, which makes the result usable
    // in attributes and in text. Other characters, line feeds included, pass through.
    EXPECT_EQ(xmlEscape(QStringLiteral("a&b'c\"d<e>f")), QStringLiteral("a&amp;b&apos;c&quot;d&lt;e&gt;f"));
    EXPECT_EQ(xmlEscape(QStringLiteral("ä € \n")), QStringLiteral("ä € \n"));
}

TEST(Renderer, Initials)
{
    // Several words give the first letters of the first and the last word, a single word gives its
    // first two letters. Text from the "@" on is dropped unless nothing before it is a letter:
    // "7b@max" gives B, "123@anna" gives AN. Apostrophes do not split a word, and digits are
    // skipped. Upper-casing may lengthen the result, as ß becomes SS, and a combining accent stays
    // with its letter.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Anna Lena Meyer"), QStringLiteral("AM")},
        {QStringLiteral("max@7b"), QStringLiteral("MA")},
        {QStringLiteral("ßen"), QStringLiteral("SSE")},
        {QStringLiteral("O'Brien"), QStringLiteral("OB")},
        {QStringLiteral("d\u02BCArtagnan"), QStringLiteral("DA")},
        {QStringLiteral("7b@max"), QStringLiteral("B")},
        {QStringLiteral("123@anna"), QStringLiteral("AN")},
        {QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z")},
        {QStringLiteral("x"), QStringLiteral("X")},
        {QStringLiteral("ǆemal"), QStringLiteral("ǄE")},
        {QStringLiteral("Ωmega"), QStringLiteral("ΩM")},
        {QStringLiteral("𝒜bc"), QStringLiteral("𝒜B")},
        {QStringLiteral("42 17"), QString()},
        {QString(), QString()},
    };
    for (const auto& [seed, initials] : cases)
        EXPECT_EQ(Renderer::initialsOf(seed), initials) << seed.toStdString();
}

TEST(Renderer, RightsText)
{
    // With a source, a creator and a license all present, each name is quoted and each address
    // follows in parentheses.
    Meta sprouts;
    sprouts.source = {QStringLiteral("Sprouts"), QStringLiteral("https://s")};
    sprouts.creator = {QStringLiteral("Wendrix")};
    sprouts.license = {QStringLiteral("CC0 1.0"), QStringLiteral("https://l")};
    EXPECT_EQ(Renderer::rightsText(sprouts),
        QStringLiteral(
            "\u201CSprouts\u201D (https://s) by \u201CWendrix\u201D, licensed under \u201CCC0 1.0\u201D (https://l)"));

    // Changing the creator of this source turns the text into a remix. That does not hold for
    // every source: the test style in WholeDocument has another creator too and gets no such
    // prefix.
    Meta remix = sprouts;
    remix.creator = {QStringLiteral("Someone")};
    EXPECT_TRUE(Renderer::rightsText(remix).startsWith(QStringLiteral("Remix of \u201CSprouts\u201D")));

    // Missing parts have fallbacks: no source gives "Design", no creator gives "Unknown", and a
    // license without an address loses its parentheses. An entirely empty Meta gives an empty
    // text.
    Meta anonymous;
    anonymous.license = {QStringLiteral("CC BY 4.0"), std::nullopt};
    EXPECT_EQ(Renderer::rightsText(anonymous),
        QStringLiteral("Design by \u201CUnknown\u201D, licensed under \u201CCC BY 4.0\u201D"));
    EXPECT_EQ(Renderer::rightsText(Meta {}), QString());
}

TEST(Renderer, WholeDocument)
{
    const Avatar avatar(testStyle(), options(R"j({"seed": "Anna Lena Meyer"})j"));
    const QString hash = QStringLiteral("0cb10b31");
    // "hat" has probability 0, so groups holding nothing else disappear, in the defs as well as in
    // the body. The group with the id "keep" stays although it is empty, and so does the gradient
    // without an id, because it has a child. "eye" is defined once and used twice. Definitions
    // from the body come first, then the symbol, and the clip path last, all in one defs element.
    const QString expected = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 80\" fill=\"none\" stroke-linecap=\"round\" "
        "aria-hidden=\"true\">"
        "<!-- Generated by Wendrix (https://vostrel.net/kladdora) -->"
        "<metadata xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\"><rdf:RDF><rdf:Description>"
        "<dc:title>Test</dc:title><dc:creator>Ada &lt;A&amp;B&gt;</dc:creator>"
        "<dc:source xsi:type=\"dcterms:URI\">https://s.example/</dc:source>"
        "<dcterms:license xsi:type=\"dcterms:URI\">https://l.example/mit</dcterms:license>"
        "<dc:rights>\u201CTest\u201D (https://s.example/) by \u201CAda &lt;A&amp;B&gt;\u201D, licensed under "
        "\u201CMIT\u201D (https://l.example/mit)</dc:rights>"
        "</rdf:Description></rdf:RDF></metadata>"
        "<defs><clipPath id=\"c1\"><rect width=\"5\" height=\"5\"/></clipPath>"
        "<linearGradient><stop offset=\"0\"/></linearGradient>"
        "<g id=\"eye-round-HASH\"><circle r=\"3\" fill=\"#112233\"/></g>"
        "<clipPath id=\"clip-HASH\"><rect width=\"100\" height=\"80\" rx=\"0\" ry=\"0\"/></clipPath></defs>"
        "<g clip-path=\"url(#clip-HASH)\"><rect width=\"100\" height=\"80\" fill=\"#000000\"/>"
        "<use transform=\"translate(10 20)\" href=\"#eye-round-HASH\"/>"
        "<use transform=\"translate(60 20)\" opacity=\".5\" href=\"#eye-round-HASH\"/>"
        "<g id=\"keep\"/>"
        "<text font-family=\"system-ui\" font-weight=\"400\" x=\"50\">AM &amp; &lt;</text></g></svg>")
                                 .replace(QStringLiteral("HASH"), hash);
    EXPECT_EQ(avatar.svg(), expected);

    const Json json = avatar.toJson();
    EXPECT_EQ(json["svg"].get<std::string>(), expected.toStdString());
    // The dump is compared as text, so the order of the keys is part of the check; they are not
    // alphabetical, and a Json type that sorted them would fail here. hatVariant, title and size
    // resolve to null and are left out of this export.
    EXPECT_EQ(json["options"].dump(),
        R"j({"backgroundColorFill":"solid","backgroundColor":["#000000"],"eyeVariant":"round","inkColorFill":"solid",)j"
        R"j("inkColor":["#112233"],"eyeRotate":0,"eyeTranslateX":0,"eyeTranslateY":0,"eyeScale":1,"fontFamily":"system-ui",)j"
        R"j("fontWeight":400,"scale":1,"flip":"none","rotate":0,"translateX":0,"translateY":0,"borderRadius":0,"idRandomization":false})j");
    // The memo itself keeps the "none" values.
    QStringList noneKeys;
    // Collecting the null entries in iteration order checks both which keys resolved to none and
    // the order in which they are kept.
    for (const auto& [key, value] : avatar.resolvedOptions()) {
        if (value.is_null())
            noneKeys << key;
    }
    EXPECT_EQ(noneKeys, (QStringList {QStringLiteral("hatVariant"), QStringLiteral("title"), QStringLiteral("size")}));
}

TEST(Renderer, SameOptionsSameDocument)
{
    // Each side builds its own Avatar, so equal output shows that the document follows from the
    // options and not from state left by an earlier rendering. The empty seed and one with
    // characters outside ASCII are covered too.
    for (const char* seed : {"a", "b", "", "Ünïcödé 😀"}) {
        Json o = Json::object();
        o["seed"] = seed;
        EXPECT_EQ(Avatar(testStyle(), o).svg(), Avatar(testStyle(), o).svg()) << seed;
    }
}

TEST(Renderer, RootAttributesTitleAndSize)
{
    // A title replaces aria-hidden with role="img" and an aria-label, and it is also written as an
    // element after the defs, escaped in both places. One size sets width and height alike,
    // although the canvas is 100 by 80; the view box keeps the proportions.
    const QString svg
        = Avatar(testStyle(), options(R"j({"seed": "x", "title": "Anna's <avatar>", "size": 64})j")).svg();
    EXPECT_TRUE(
        svg.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 80\" fill=\"none\" "
                                      "stroke-linecap=\"round\" role=\"img\" "
                                      "aria-label=\"Anna&apos;s &lt;avatar&gt;\" width=\"64\" height=\"64\">")));
    EXPECT_TRUE(svg.contains(QStringLiteral("</metadata><defs>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("</defs><title>Anna&apos;s &lt;avatar&gt;</title><g clip-path=")));
}

TEST(Renderer, AvatarWideTransforms)
{
    // Shifts and the border radius are percentages of the matching canvas side: translateY -25 of
    // 80 gives -20, and borderRadius 10 gives rx 10 but ry 8. Rotation and scale turn on the
    // canvas centre, (50, 40).
    const QString svg = Avatar(testStyle(), options(R"j({"seed": "Anna Lena Meyer", "scale": 0.5, "flip": "horizontal",
        "rotate": 90, "translateX": 10, "translateY": -25, "borderRadius": 10})j"))
                            .svg();
    const QString hash = QStringLiteral("0cb10b31");
    EXPECT_TRUE(svg.contains(
        QStringLiteral("<clipPath id=\"clip-%1\"><rect width=\"100\" height=\"80\" rx=\"10\" ry=\"8\"/></clipPath>")
            .arg(hash)));
    // SVG applies the innermost group first, so the drawing is scaled, then flipped, rotated and
    // finally shifted. The background rectangle stands before these groups but inside the clip, so
    // it still fills the canvas however the drawing is moved.
    EXPECT_TRUE(svg.contains(
        QStringLiteral("<g clip-path=\"url(#clip-%1)\"><rect width=\"100\" height=\"80\" fill=\"#000000\"/>"
                       "<g transform=\"translate(10, -20)\"><g transform=\"rotate(90, 50, 40)\"><g "
                       "transform=\"translate(100, 0) scale(-1, 1)\">"
                       "<g transform=\"translate(50, 40) scale(0.5) translate(-50, -40)\"><use ")
            .arg(hash)));
    // Five groups close here: the four transforms and the clip group around them.
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</text></g></g></g></g></g></svg>")));

    // Mirroring alone would move the drawing out of the canvas, so a shift by the full side brings
    // it back: y = 10 becomes -10 and then 70. "both" does this on each axis.
    const QString vertical = Avatar(testStyle(), options(R"j({"flip": "vertical"})j")).svg();
    EXPECT_TRUE(vertical.contains(QStringLiteral("<g transform=\"translate(0, 80) scale(1, -1)\">")));
    const QString both = Avatar(testStyle(), options(R"j({"flip": "both"})j")).svg();
    EXPECT_TRUE(both.contains(QStringLiteral("<g transform=\"translate(100, 80) scale(-1, -1)\">")));
}

TEST(Renderer, ComponentTransformsAndAliasesShareSymbols)
{
    // The box of "leaf" is 40 by 20, so rotation and scale use its centre (20, 10). The scale is
    // written between two opposite shifts because scale() has no centre argument of its own. The
    // seed hash in the references is matched by shape, as its value does not matter here.
    const Style style = transformStyle();
    const QString svg = Avatar(style, options(R"j({"seed": "s"})j")).svg();
    // Own transform first, then shift, rotation and scale about the box centre.
    EXPECT_TRUE(svg.contains(
        QRegularExpression(QStringLiteral("<use transform=\"translate\\(5 5\\) translate\\(4, -10\\) rotate\\(90, 20, "
                                          "10\\) translate\\(20, 10\\) scale\\(0.5\\) "
                                          "translate\\(-20, -10\\)\" class=\"l\" href=\"#leaf-a-[0-9a-f]{8}\"/>"))));
    // The alias draws its target's symbol; no attributes of its own, so the
    // transform is the only one.
    EXPECT_TRUE(
        svg.contains(QRegularExpression(QStringLiteral("<use transform=\"translate\\(4, -10\\) rotate\\(90, 20, 10\\) "
                                                       "translate\\(20, 10\\) scale\\(0.5\\) translate\\(-20, -10\\)\" "
                                                       "href=\"#leaf-a-[0-9a-f]{8}\"/>"))));
    // Both use elements need just one definition, named after the alias's target. It is written
    // even though the variant has no elements, so the references still resolve.
    EXPECT_EQ(svg.count(QStringLiteral("<g id=\"leaf-a-")), 1);
}

TEST(Renderer, GradientsFromPalettes)
{
    // The "fixed" order keeps the colours as listed, which makes the stops predictable. They are
    // spread evenly from 0 to 100 %, so three colours land on 0, 50 and 100.
    const QString svg = Avatar(testStyle(), options(R"j({"seed": "max@7b", "backgroundColor": ["#fff", "#000", "#f00"],
        "backgroundColorOrder": "fixed", "backgroundColorFill": "linear", "backgroundColorAngle": 45})j"))
                            .svg();
    // The id joins the name of the colour and the seed hash, so the same seed gives the same id
    // for the linear and the radial gradient below.
    const QString id = QStringLiteral("background-color-610b795a");
    EXPECT_TRUE(svg.contains(QStringLiteral("<rect width=\"100\" height=\"80\" fill=\"url(#%1)\"/>").arg(id)));
    // arg() replaces %1 alone; the percent signs of the offsets are followed by a quote and not by
    // a digit, so they stay.
    EXPECT_TRUE(svg.contains(QStringLiteral(
        "<linearGradient id=\"%1\" gradientTransform=\"rotate(45, 0.5, 0.5)\"><stop offset=\"0%\" "
        "stop-color=\"#ffffff\"/>"
        "<stop offset=\"50%\" stop-color=\"#000000\"/><stop offset=\"100%\" stop-color=\"#ff0000\"/></linearGradient>")
                                 .arg(id)));
    // The background gradient is declared before the clip path, which comes
    // after the body's definitions.
    EXPECT_LT(svg.indexOf(id), svg.indexOf(QStringLiteral("<clipPath id=\"clip-")));

    // No colours are passed here, so the style's own palette supplies both stops. A radial
    // gradient gets no gradientTransform.
    const QString radial
        = Avatar(testStyle(), options(R"j({"seed": "max@7b", "backgroundColorFill": "radial"})j")).svg();
    EXPECT_TRUE(radial.contains(QStringLiteral("<radialGradient id=\"%1\"><stop offset=\"0%\" stop-color=\"#ffffff\"/>"
                                               "<stop offset=\"100%\" stop-color=\"#000000\"/></radialGradient>")
                                    .arg(id)));
    // One colour never makes a gradient.
    const QString single
        = Avatar(testStyle(), options(R"j({"backgroundColor": "#abc", "backgroundColorFill": "linear"})j")).svg();
    // A single string is accepted in place of a list, and the short form #abc is expanded to
    // #aabbcc. The request for a linear fill falls back to the plain colour.
    EXPECT_TRUE(single.contains(QStringLiteral("fill=\"#aabbcc\"/>")));
    EXPECT_FALSE(single.contains(QStringLiteral("Gradient id=\"background")));
    // No background colours, no background rectangle.
    const QString bare = Avatar(testStyle(), options(R"j({"backgroundColor": []})j")).svg();
    // The clip path still contains a rectangle of the same size, but there "rx" follows the
    // height, so this text matches a background rectangle and not the clip.
    EXPECT_FALSE(bare.contains(QStringLiteral("<rect width=\"100\" height=\"80\" fill=")));
}

TEST(Renderer, IdRandomization)
{
    // An id follows a word boundary: "data-id" counts, "grid" does not.
    const QString svg
        = QStringLiteral("<svg><defs><g id=\"a\"/><clipPath id=\"a.b\"/><g grid=\"y\"/><g data-id=\"x\"/></defs>"
                         "<use href=\"#a\"/><g clip-path=\"url(#a.b)\"/><use href=\"#ab\"/><g id=\"a\"/></svg>");
    // References change only if their id is declared in the document: "#ab" stays, even though "a"
    // is declared and is its beginning. "a.b" is renamed as a whole, and the id declared twice
    // gets the same suffix both times.
    EXPECT_EQ(Renderer::randomizeIds(svg, QStringLiteral("0f0f0f")),
        QStringLiteral("<svg><defs><g id=\"a-0f0f0f\"/><clipPath id=\"a.b-0f0f0f\"/><g grid=\"y\"/><g "
                       "data-id=\"x-0f0f0f\"/></defs>"
                       "<use href=\"#a-0f0f0f\"/><g clip-path=\"url(#a.b-0f0f0f)\"/><use href=\"#ab\"/><g "
                       "id=\"a-0f0f0f\"/></svg>"));
    // A document without ids comes back unchanged.
    EXPECT_EQ(Renderer::randomizeIds(QStringLiteral("<svg/>"), QStringLiteral("000000")), QStringLiteral("<svg/>"));

    const Avatar plain(testStyle(), options(R"j({"seed": "Anna Lena Meyer"})j"));
    const Avatar randomized(testStyle(), options(R"j({"seed": "Anna Lena Meyer", "idRandomization": true})j"));
    // The suffix is not known in advance, so it is read from an id the style fixes. The assertion
    // below stops the test before an empty capture could be used.
    const QRegularExpression suffix(QStringLiteral("id=\"keep-([0-9a-f]{6})\""));
    const QRegularExpressionMatch match = suffix.match(randomized.svg());
    ASSERT_TRUE(match.hasMatch());
    // Stripping the suffix gives back the plain rendering.
    QString restored = randomized.svg();
    // This removes every occurrence of the suffix, so one shared suffix must serve the whole
    // document. It also relies on svg() giving the same text on repeated calls; a new suffix for
    // each call would leave the second text unrestored.
    restored.remove(QLatin1Char('-') + match.captured(1));
    EXPECT_EQ(restored, plain.svg());
}

TEST(Renderer, SeedHashAndVariables)
{
    // The renderer works on a resolver, which in turn takes validated options, so the three are
    // built in that order.
    Resolver resolver(testStyle(), Options::validate(options(R"j({"seed": "Anna Lena Meyer"})j")));
    Renderer renderer(resolver);
    EXPECT_EQ(renderer.seedHash(), QStringLiteral("0cb10b31"));
    EXPECT_EQ(renderer.initials(), QStringLiteral("AM"));

    // A style without a source name hashes ":" + seed.
    const Style bare = Style::parse(std::string(R"j({"canvas": {"width": 1, "height": 1, "elements": [
        {"type": "element", "name": "text", "children": [{"type": "text", "value": {"type": "variable", "name": "initial"}}]}]}})j"));
    // The minimal style has no meta and no components, which leaves the text element as the only
    // thing its canvas can draw.
    Resolver bareResolver(bare, Options::validate(options(R"j({"seed": "a"})j")));
    EXPECT_EQ(Renderer(bareResolver).seedHash(), QStringLiteral("4d05bae4"));
    // "initial" is the first letter of the initials, also outside the BMP.
    EXPECT_TRUE(Avatar(bare, options(R"j({"seed": "max"})j")).svg().contains(QStringLiteral("<text>M</text>")));
    // This letter takes two UTF-16 units. Cutting the initials after one unit would leave half a
    // surrogate pair in the document.
    EXPECT_TRUE(Avatar(bare, options(R"j({"seed": "𝒜lpha"})j")).svg().contains(QStringLiteral("<text>𝒜</text>")));
    // Without initials the text element has nothing left to show.
    EXPECT_FALSE(Avatar(bare, options(R"j({"seed": "42"})j")).svg().contains(QStringLiteral("<text")));
    // No metadata at all without any meta.
    EXPECT_FALSE(Avatar(bare, options("{}")).svg().contains(QStringLiteral("<metadata")));
}

TEST(Renderer, FontVariablesFromOptions)
{
    // The weight is predictable for this seed: the candidates are sorted as text to 1000, 400,
    // 700, and the draw of 0.868 times 3 gives index 2, which is 700. For the family, either
    // listed name is accepted, so the check covers where the value comes from and not which one is
    // drawn.
    const QString svg = Avatar(testStyle(),
        options(R"j({"seed": "a", "fontFamily": ["Noto Sans", "Arial"], "fontWeight": [400, 700, 1000]})j"))
                            .svg();
    EXPECT_TRUE(svg.contains(QStringLiteral("font-weight=\"700\"")));
    EXPECT_TRUE(svg.contains(QStringLiteral("font-family=\"Arial\""))
        || svg.contains(QStringLiteral("font-family=\"Noto Sans\"")));
}
