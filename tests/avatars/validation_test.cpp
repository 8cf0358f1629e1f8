// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar.h"
#include "avatars/options.h"
#include "avatars/style.h"
#include "avatars/validation_error.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kladdora::avatars;

namespace {

// A valid style around one element placed in a component variant.
std::string styleWithElement(const std::string& element)
{
    // The element lands at /components/face/variants/only/elements/0, the path that message checks
    // below spell out. The closing text shuts the elements array and then five objects: only,
    // variants, face, components and the root. Changing the nesting here changes those paths.
    return R"({"canvas": {"width": 10, "height": 10, "elements": [{"type": "component", "name": "face"}]},
               "components": {"face": {"width": 10, "height": 10, "variants": {"only": {"elements": [)"
        + element + "]}}}}}";
}

std::string elementWithAttribute(const std::string& name, const std::string& valueJson)
{
    // The name is put between quotes here, but the value goes in as it stands. Callers therefore
    // pass finished JSON: a string with its own quotes, or an object.
    return R"({"type": "element", "name": "path", "attributes": {")" + name + "\": " + valueJson + "}}";
}

// Hands the caught error back by value so that the caller can look at its message and details.
// Error is named by the caller and F is deduced. An exception of another type is not caught here
// and fails the running test.
template <typename Error, typename F> Error expectThrow(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error;
    }
    // FAIL() would not compile here, as it returns without a value. ADD_FAILURE only records the
    // failure, so an error without details is returned and the caller's own checks still run.
    ADD_FAILURE() << "expected an error";
    return Error({});
}

// Malformed JSON does not end up here as a message: Json::parse_error is not the expected type and
// passes through expectThrow.
QString styleMessage(const std::string& text)
{
    return expectThrow<StyleValidationError>([&] { Style::parse(text); }).message();
}

// Only a StyleValidationError counts as a refusal. A typing mistake in a test's JSON raises
// Json::parse_error instead, which leaves this function and fails the test, so it cannot pass for
// a refused style.
bool styleAccepted(const std::string& text)
{
    try {
        Style::parse(text);
        return true;
    } catch (const StyleValidationError&) {
        return false;
    }
}

Json parsedOptions(const char* text)
{
    return Json::parse(text);
}

} // namespace

// Entries are joined with ", " and a path is parted from its text by one blank. If either part is
// empty, the blank goes too, as in "must be an object". With no entries the prefix keeps its ": ".
TEST(ValidationError, FormatLeavesOutEmptyParts)
{
    EXPECT_EQ(ValidationError::format(QStringLiteral("Invalid options"),
                  {{QStringLiteral("/a"), QStringLiteral("is bad")}, {QString(), QStringLiteral("must be an object")},
                      {QStringLiteral("/b"), QString()}}),
        QStringLiteral("Invalid options: /a is bad, must be an object, /b"));
    EXPECT_EQ(ValidationError::format(QStringLiteral("P"), {}), QStringLiteral("P: "));
}

TEST(OptionsValidation, NumericSeedNamesThePath)
{
    const auto error = expectThrow<OptionsValidationError>([] { Options::validate(parsedOptions(R"({"seed": 12})")); });
    EXPECT_EQ(error.message(), QStringLiteral("Invalid options: /seed must be a string"));
    // An ASSERT, because front() on an empty list in the next check would be undefined.
    ASSERT_EQ(error.details().size(), 1);
    EXPECT_EQ(error.details().front().path, QStringLiteral("/seed"));
}

// Finite numbers are checked before the other rules, and a hit there ends validation. The seed and
// the unknown key below would break rules as well, yet the error holds just the three number
// entries.
TEST(OptionsValidation, NonFiniteNumbersAreReportedAlone)
{
    Json options = Json::object();
    // Set from C++ because JSON text has no way to write infinity or NaN.
    options["scale"] = std::numeric_limits<double>::infinity();
    options["seed"] = 12; // a rule violation that must not be reported now
    options["rotate"] = Json::array({1, std::nan("")});
    // Paths follow JSON Pointer, where "~" in a key becomes "~0" and "/" becomes "~1", so "a/b~c"
    // reads "a~1b~0c". The expected order is that of insertion; sorted keys would put this one
    // first.
    options["a/b~c"] = -std::numeric_limits<double>::infinity();
    const auto error = expectThrow<OptionsValidationError>([&] { Options::validate(options); });
    EXPECT_EQ(error.message(),
        QStringLiteral("Invalid options: /scale must be a finite number, /rotate/1 must be a finite "
                       "number, /a~1b~0c must be a finite number"));
    EXPECT_EQ(error.details().size(), 3);

    // Infinity alone gives the finite-number text too, not a range message about the scale.
    Json onlyScale = Json::object();
    onlyScale["scale"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(expectThrow<OptionsValidationError>([&] { Options::validate(onlyScale); }).message(),
        QStringLiteral("Invalid options: /scale must be a finite number"));
}

TEST(OptionsValidation, AcceptsEveryDocumentedForm)
{
    // Some rows hold edge cases: 4096.0 passes as an integer because it has no fraction,
    // "tags2Probability" shows that a component name may contain a digit, a variant weight may be
    // 0, a colour may lack its "#", and empty lists are allowed for flip, tags and fontWeight.
    const char* valid[] = {
        R"({})",
        R"({"seed": "x", "size": 64, "idRandomization": true, "title": "Anna", "flip": "both"})",
        R"({"flip": ["none", "horizontal"], "fontFamily": "Noto Sans, Arial", "fontWeight": [400, 700]})",
        R"({"fontFamily": ["system-ui", "Noto Sans,serif"], "scale": [0.5, 2], "borderRadius": 50, "rotate": -360})",
        R"({"translateX": [-1000, 1000], "translateY": 5, "tags": "!animation", "tags2Probability": 5})",
        R"({"tags": ["mood:happy", "!size:big"], "animation": false, "animationSpeed": [0.1, 10]})",
        R"({"animation": "sway", "eyesProbability": 0, "eyesVariant": "round", "mouthVariant": ["a", "b"]})",
        R"({"plantVariant": {"cactus": 2, "ball": 0}, "backgroundColor": "fff", "potColor": ["#abcd", "#aabbccdd"]})",
        R"({"backgroundColorFill": ["solid", "linear", "radial"], "backgroundColorFillStops": [2, 5]})",
        R"({"backgroundColorAngle": [-360, 360], "backgroundColorOrder": "fixed", "size": 4096.0})",
        R"({"flip": [], "tags": [], "fontWeight": []})",
    };
    // The text after << names the row that failed, and the loop goes on to the rows after it.
    for (const char* text : valid)
        EXPECT_NO_THROW(Options::validate(parsedOptions(text))) << text;
}

TEST(OptionsValidation, RefusesWhatTheRulesForbid)
{
    // Each row pairs options with a piece of the message they must cause. The "\n" in the tags row
    // is a JSON escape, so the rule sees a real line break at the end, which a loosely anchored
    // pattern would let through. "Variant" fails because no component name stands before the
    // suffix.
    const std::pair<const char*, const char*> invalid[] = {
        {R"({"size": 0})", "/size must be >= 1"},
        {R"({"size": 12.5})", "/size must be an integer"},
        {R"({"flip": "sideways"})", "/flip must be one of \"none\", \"horizontal\", \"vertical\", \"both\""},
        {R"({"flip": ["none", "none", "none", "none", "none"]})", "/flip must have at most 4 items"},
        {R"({"fontFamily": "Arial;color:red"})", "/fontFamily must match pattern"},
        {R"({"fontFamily": "Two  blanks"})", "/fontFamily must match pattern"},
        {R"({"scale": [1, 2, 3]})", "/scale must have at most 2 items"},
        {R"({"borderRadius": 51})", "/borderRadius must be <= 50"},
        {R"({"tags": "Mood"})", "/tags must match pattern"},
        {R"({"tags": "mood\n"})", "/tags must match pattern"},
        {R"({"eyesVariant": {}})", "/eyesVariant must have at least 1 property"},
        {R"({"eyesVariant": {"round": -1}})", "/eyesVariant/round must be >= 0"},
        {R"({"backgroundColor": "red"})", "/backgroundColor must match pattern"},
        {R"({"backgroundColorFillStops": 1})", "/backgroundColorFillStops must be >= 2"},
        {R"({"backgroundColorOrder": "shuffled"})", "/backgroundColorOrder must be one of \"random\", \"fixed\""},
        {R"({"unknown": 1})", "/unknown is not an allowed property"},
        {R"({"Variant": "x"})", "/Variant is not an allowed property"},
        {R"([])", "Invalid options: must be an object"},
    };
    for (const auto& [text, expected] : invalid) {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        const auto error
            = expectThrow<OptionsValidationError>([text = text] { Options::validate(parsedOptions(text)); });
        // Looks for a part of the message, since the rows for patterns leave out the pattern
        // itself that follows the words.
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(expected)))
            << text << " → " << error.message().toStdString();
    }

    // A seed longer than 1024 characters cannot be drawn.
    Json longSeed = Json::object();
    // One above the limit is refused and the limit itself, 1024, is accepted, which pins the
    // border from both sides.
    longSeed["seed"] = std::string(1025, 'x');
    EXPECT_THROW(Options::validate(longSeed), OptionsValidationError);
    longSeed["seed"] = std::string(1024, 'x');
    EXPECT_NO_THROW(Options::validate(longSeed));
    // Lengths count characters, not bytes.
    Json umlauts = Json::object();
    std::string title;
    // Each "ä" takes two bytes in UTF-8, so the title has 256 characters but 512 bytes. A count of
    // bytes would see twice the length.
    for (int i = 0; i < 256; ++i)
        title += "ä";
    umlauts["title"] = title;
    EXPECT_NO_THROW(Options::validate(umlauts));
}

TEST(StyleValidation, AliasChainsAndUnknownTargets)
{
    // Here a points to b, which is itself an alias of c. Only a is at fault: b extends a real
    // component, so exactly one detail is expected, placed at the "extends" of a.
    const std::string chain = R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {
        "a": {"extends": "b"}, "b": {"extends": "c"}, "c": {"width": 1, "height": 1, "variants": {}}}})";
    const auto error = expectThrow<StyleValidationError>([&] { Style::parse(chain); });
    EXPECT_EQ(error.message(),
        QStringLiteral("Invalid style definition: /components/a/extends references alias \"b\" "
                       "\u2014 alias chains are not allowed"));
    ASSERT_EQ(error.details().size(), 1);
    EXPECT_EQ(error.details().front().path, QStringLiteral("/components/a/extends"));

    EXPECT_EQ(styleMessage(
                  R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {"a": {"extends": "zz"}}})"),
        QStringLiteral("Invalid style definition: /components/a/extends references unknown component \"zz\""));
}

TEST(StyleValidation, ComponentsListBasesBeforeAliases)
{
    const Style style
        = Style::parse(std::string(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {
        "late": {"extends": "second"}, "first": {"width": 2, "height": 3, "variants": {"v": {"elements": []}}},
        "early": {"extends": "first"}, "second": {"width": 1, "height": 1, "variants": {}}}})"));
    // Bases come first in document order, then aliases in document order. "late" stands before its
    // target "second" in the text, yet is listed after it, so a walk over the keys meets a target
    // before its aliases.
    EXPECT_EQ(style.components().keys(),
        (QStringList {
            QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("late"), QStringLiteral("early")}));
    const Component* early = style.components().find(QStringLiteral("early"));
    // find gives a pointer that the next lines dereference, so a null must stop the test here.
    ASSERT_NE(early, nullptr);
    // An alias still names its target, while width and variants are answered with the target's
    // values: 2 and "v".
    EXPECT_EQ(early->extends(), QStringLiteral("first"));
    EXPECT_EQ(early->width(), 2);
    EXPECT_EQ(early->variants().keys(), QStringList {QStringLiteral("v")});
}

TEST(StyleValidation, FilteredTexts)
{
    // The delimiter j is needed because the values contain )" which would end a plain raw string.
    // Escapes such as \t, \n and \f are decoded by the JSON parser, so the filter sees real white
    // space between a word and its bracket or colon. Likewise "a\\b" arrives with a single
    // backslash.
    const std::pair<std::string, bool> cases[] = {
        {R"j("url(#clip)")j", true},
        {R"j("url( #clip)")j", true},
        {R"j("URL(\t#clip)")j", true},
        {R"j("url()")j", true},
        {R"j("url(http://example.com/x.svg)")j", false},
        {R"j("URL( 'http://x')")j", false},
        {R"j("url\n(data:x)")j", false},
        {R"j("a\\b")j", false},
        {R"j("expression (alert(1))")j", false},
        {R"j("behavior :x")j", false},
        {R"j("-MOZ-binding")j", false},
        {R"j("JavaScript:alert(1)")j", false},
        {R"j("vbscript\f:")j", false},
        {R"j("translate(2 3)")j", true},
    };
    for (const auto& [value, accepted] : cases) {
        // Each value is tried in two attributes, so the filter is shown to hold for both and not
        // for transform alone.
        EXPECT_EQ(styleAccepted(styleWithElement(elementWithAttribute("transform", value))), accepted) << value;
        EXPECT_EQ(styleAccepted(styleWithElement(elementWithAttribute("d", value))), accepted) << value;
    }

    const auto message = styleMessage(styleWithElement(elementWithAttribute("fill", R"j("url(http://x)")j")));
    EXPECT_EQ(message,
        QStringLiteral("Invalid style definition: /components/face/variants/only/elements/0/attributes/fill "
                       "must not contain an external url(…) reference"));
}

TEST(StyleValidation, StyleSheets)
{
    // Puts the CSS, given as a quoted JSON string, into the only text child of a style element.
    auto sheet = [](const std::string& css) {
        return styleWithElement(
            R"({"type": "element", "name": "style", "children": [{"type": "text", "value": )" + css + "}]}");
    };
    EXPECT_TRUE(styleAccepted(sheet(R"(".a{fill:red}")")));
    // At-rules are matched without regard to case, though the message below names the rule in
    // lower case.
    EXPECT_FALSE(styleAccepted(sheet(R"("@IMPORT 'x.css';")")));
    EXPECT_FALSE(styleAccepted(sheet(R"("@font-face{}")")));
    EXPECT_FALSE(styleAccepted(sheet(R"("@Charset 'utf-8';")")));
    // A relative address is refused as well; the accepted references in FilteredTexts begin with
    // "#" or are empty.
    EXPECT_FALSE(styleAccepted(sheet(R"(".a{background:url(x.png)}")")));
    EXPECT_TRUE(styleMessage(sheet(R"("@IMPORT 'x.css';")"))
                    .endsWith(QStringLiteral("/children/0/value must not contain @import")));
    // A style sheet needs its children and holds only texts.
    EXPECT_FALSE(styleAccepted(styleWithElement(R"({"type": "element", "name": "style"})")));
    EXPECT_FALSE(styleAccepted(
        styleWithElement(R"({"type": "element", "name": "style", "children": [{"type": "element", "name": "g"}]})")));
}

TEST(StyleValidation, DocumentShape)
{
    EXPECT_EQ(
        styleMessage(R"({})"), QStringLiteral("Invalid style definition: must have required property \"canvas\""));
    EXPECT_EQ(styleMessage(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "extra": 1})"),
        QStringLiteral("Invalid style definition: /extra is not an allowed property"));
    EXPECT_EQ(styleMessage(R"([1])"), QStringLiteral("Invalid style definition: must be an object"));
    // The three "$" keys are allowed at the root, unlike "extra" above.
    EXPECT_TRUE(styleAccepted(
        R"({"$schema": "x", "$id": "y", "$comment": "z", "canvas": {"width": 1, "height": 1000000, "elements": []}})"));
    EXPECT_EQ(styleMessage(R"({"canvas": {"width": 0, "height": 1, "elements": []}})"),
        QStringLiteral("Invalid style definition: /canvas/width must be >= 1"));
    // Malformed JSON is the decoder's error.
    EXPECT_THROW(Style::parse(std::string("{\"canvas\": ")), Json::parse_error);
}

TEST(StyleValidation, ElementsAttributesAndPalettes)
{
    // The flag tells only whether the style passes, not which rule refused it. Variables depend on
    // their place: fontFamily fits font-family but not font-weight, and initials may be a text but
    // seed may not. In the accepted easing, y1 and y2 lie outside 0 to 1.
    const std::pair<std::string, bool> elements[] = {
        {R"j({"type": "element", "name": "g", "children": [{"type": "text", "value": "hi"}]})j", true},
        {R"j({"type": "element", "name": "script"})j", false},
        {R"j({"type": "element", "name": "foreignObject"})j", false},
        {R"j({"type": "element", "name": "g", "attributes": {"onload": "x"}})j", false},
        {R"j({"type": "element", "name": "g", "attributes": {"fill": {"type": "color", "name": "skin"}}})j", true},
        {R"j({"type": "element", "name": "g", "attributes": {"fill": {"type": "color", "name": "Skin"}}})j", false},
        {R"j({"type": "element", "name": "text", "attributes": {"font-family": {"type": "variable", "name": "fontFamily"}}, "children": [{"type": "text", "value": {"type": "variable", "name": "initials"}}]})j",
            true},
        {R"j({"type": "element", "name": "text", "children": [{"type": "text", "value": {"type": "variable", "name": "seed"}}]})j",
            false},
        {R"j({"type": "element", "name": "g", "attributes": {"font-weight": {"type": "variable", "name": "fontFamily"}}})j",
            false},
        {R"j({"type": "element", "name": "use", "attributes": {"href": "#a.b-c_1"}})j", true},
        {R"j({"type": "element", "name": "use", "attributes": {"href": "#1a"}})j", false},
        {R"j({"type": "element", "name": "image", "attributes": {"href": "data:image/png;base64,iVBORw0KGgo="}})j",
            true},
        {R"j({"type": "element", "name": "image", "attributes": {"href": "data:image/svg+xml;base64,PHN2Zz4="}})j",
            false},
        {R"j({"type": "element", "name": "image", "attributes": {"href": "https://example.com/a.png"}})j", false},
        {R"j({"type": "element", "name": "image", "attributes": {"href": "data:image/png;base64,AAAA\n"}})j", false},
        {R"j({"type": "element", "name": "g", "attributes": {"r": 5}})j", false},
        {R"j({"type": "component", "name": "face", "attributes": {"transform": "scale(2)"}})j", true},
        {R"j({"type": "widget"})j", false},
        {R"j({"type": "text"})j", false},
        {R"j({"type": "element", "name": "g", "animations": [{"duration": 2, "tracks": {"rotate": {"keyframes": [{"at": 0, "value": 0}, {"at": 100, "value": 360, "easing": {"x1": 0, "y1": -4, "x2": 1, "y2": 4}}]}}, "iterations": "infinite", "direction": "alternateReverse", "fill": "forwards", "easing": "easeInOut", "origin": {"x": 50, "y": 50}, "name": "spin", "delay": -1}]})j",
            true},
        {R"j({"type": "element", "name": "g", "animations": [{"duration": 0, "tracks": {"rotate": {"keyframes": [{"at": 0, "value": 0}]}}}]})j",
            false},
        {R"j({"type": "element", "name": "g", "animations": [{"duration": 1, "tracks": {}}]})j", false},
        {R"j({"type": "element", "name": "g", "animations": [{"duration": 1, "iterations": "forever", "tracks": {"opacity": {"keyframes": [{"at": 0, "value": 1}]}}}]})j",
            false},
    };
    for (const auto& [element, accepted] : elements)
        EXPECT_EQ(styleAccepted(styleWithElement(element)), accepted) << element;

    auto withPalette = [](const std::string& palette) {
        return R"({"canvas": {"width": 1, "height": 1, "elements": []}, "colors": {"skin": )" + palette + "}}";
    };
    // Neither "hair" nor "bg" is defined in this style, and it still passes: palette references
    // are not checked for a target, unlike a component's "extends".
    EXPECT_TRUE(styleAccepted(withPalette(
        R"({"values": ["#abc", "#abcd", "#aabbcc", "#aabbccdd"], "notEqualTo": ["hair"], "contrastTo": "bg"})")));
    EXPECT_FALSE(styleAccepted(withPalette(R"({"values": []})")));
    EXPECT_FALSE(styleAccepted(withPalette(R"({"values": ["#abcde"]})")));
    // A palette colour needs its "#", whereas a colour given as an option may leave it out.
    EXPECT_FALSE(styleAccepted(withPalette(R"({"values": ["abc"]})")));
    EXPECT_FALSE(styleAccepted(withPalette(R"({"values": ["#abc"], "contrastTo": ["bg"]})")));

    auto withVariant = [](const std::string& variant) {
        return R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {"c": {"width": 1, "height": 1, "variants": {"v": )"
            + variant + "}}}}";
    };
    EXPECT_TRUE(styleAccepted(withVariant(R"({"elements": [], "weight": 0, "tags": ["mood", "mood:happy"]})")));
    // Tags must be unique within a variant, and the next case shows that a tag holds at most one
    // colon.
    EXPECT_FALSE(styleAccepted(withVariant(R"({"elements": [], "tags": ["mood", "mood"]})")));
    EXPECT_FALSE(styleAccepted(withVariant(R"({"elements": [], "tags": ["mood:happy:very"]})")));
    EXPECT_FALSE(styleAccepted(withVariant(R"({"elements": [], "weight": -1})")));
    EXPECT_FALSE(styleAccepted(withVariant(R"({"weight": 1})")));
}

TEST(StyleValidation, ReportsEveryViolationAtItsPlace)
{
    // Four faults at different depths must all come out in one message, in the order of the
    // document. The doubled backslash in the raw string is one backslash once the JSON is decoded.
    const QString message = styleMessage(
        R"({"canvas": {"width": -1, "height": "x", "elements": [{"type": "element", "name": "g", "attributes": {"stroke": "a\\b", "bogus": "1"}}]}})");
    EXPECT_EQ(message,
        QStringLiteral("Invalid style definition: /canvas/width must be >= 1, /canvas/height must be a number, "
                       "/canvas/elements/0/attributes/stroke must not contain a backslash, "
                       "/canvas/elements/0/attributes/bogus is not an allowed property"));
}

TEST(StyleValidation, OverflowingNumbersInTextAreNotFinite)
{
    // A double ends near 1.8e308, so 1e400 overflows. Style::parse has to report this as a
    // validation error with a path, not let a decoder error through.
    EXPECT_EQ(styleMessage(R"({"canvas": {"width": 1e400, "height": 1, "elements": []}})"),
        QStringLiteral("Invalid style definition: /canvas/width must be a finite number"));
    // The element also lacks its type, but as with options the number is reported alone.
    EXPECT_EQ(styleMessage(R"({"canvas": {"width": 1, "height": 1, "elements": [{"a/b": [0, -1e999]}]}})"),
        QStringLiteral("Invalid style definition: /canvas/elements/0/a~1b/1 must be a finite number"));
    // A document that is only such a number.
    EXPECT_EQ(styleMessage("1e400"), QStringLiteral("Invalid style definition: must be a finite number"));
}
