// SPDX-License-Identifier: GPL-3.0-or-later
// Style and options documents made to hurt: at and beyond every size limit,
// deeply nested, huge, or full of numbers that are not finite. Each must be
// accepted or refused with a validation error, never crash or hang.
#include "avatars/avatar.h"
#include "avatars/options.h"
#include "avatars/renderer.h"
#include "avatars/resolver.h"
#include "avatars/style.h"
#include "avatars/validation_error.h"
#include "testkit/qstring_printer.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kladdora::avatars;

namespace {

// Builds style and options documents as text or as Json values and checks how validation,
// rendering and colour resolution take them. Small helpers wrap a fragment into a complete style.
// refusal() and optionsRefusal() return the message of a validation error, or an empty string when
// the document is accepted; an exception of another type escapes them and fails the test. Many
// checks compare whole messages, which pins the path, the limit and the order of the details.
// Accepted documents are often rendered as well, since passing validation does not prove that they
// can be drawn.
std::string styleWithCanvasElements(const std::string& elements)
{
    return R"({"canvas": {"width": 100, "height": 100, "elements": [)" + elements + "]}}";
}

// The address is pasted in without escaping, so a quote or backslash in it must already be written
// as JSON expects.
std::string imageWithHref(const std::string& href)
{
    return R"({"type": "element", "name": "image", "attributes": {"href": ")" + href + R"("}})";
}

std::string pathWithD(const std::string& d)
{
    return R"({"type": "element", "name": "path", "attributes": {"d": ")" + d + R"("}})";
}

// `depth` groups inside each other; the innermost one is empty.
std::string nestedGroups(int depth)
{
    // Each round opens a group and its children list. For depth 2 the second list opening is cut
    // off again, "}" closes the inner group, and one "]}" closes the outer one. The depth must be
    // at least 1, or there is nothing to cut.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"type": "element", "name": "g", "children": [)";
    text.resize(text.size() - std::string(R"(, "children": [)").size());
    text += "}";
    for (int i = 1; i < depth; ++i)
        text += "]}";
    return text;
}

QString refusal(const std::string& text)
{
    try {
        // The parsed style is dropped; what counts is whether validation throws.
        Style::parse(text);
    } catch (const StyleValidationError& error) {
        return error.message();
    }
    return {};
}

QString optionsRefusal(const Json& options)
{
    try {
        Options::validate(options);
    } catch (const OptionsValidationError& error) {
        return error.message();
    }
    return {};
}

// The fixed default seed makes repeated renders comparable; tests pass their own where it matters.
QString render(const Style& style, const char* seed = "x")
{
    Json options = Json::object();
    options["seed"] = seed;
    return Avatar(style, options).svg();
}

} // namespace

TEST(HostileDocuments, DataAddressAtAndBeyondItsLimit)
{
    const std::string prefix = "data:image/png;base64,";
    // The limit counts the whole address: 22 characters of prefix and 262122 times 'A' make
    // exactly 262144.
    const std::string atLimit = prefix + std::string(262144 - prefix.size(), 'A');
    const Style style = Style::parse(styleWithCanvasElements(imageWithHref(atLimit)));
    const QString svg = render(style);
    EXPECT_TRUE(svg.contains(QString::fromStdString(atLimit)));

    EXPECT_EQ(refusal(styleWithCanvasElements(imageWithHref(atLimit + "A"))),
        QStringLiteral(
            "Invalid style definition: /canvas/elements/0/attributes/href must not be longer than 262144 characters"));
    // A bad character at the very end of a long address.
    EXPECT_TRUE(refusal(styleWithCanvasElements(imageWithHref(atLimit.substr(0, atLimit.size() - 1) + "*")))
                    .endsWith(QStringLiteral(
                        "must match pattern \"^data:image/(png|gif|jpeg|webp|avif);base64,[A-Za-z0-9+/=]*$\"")));
    // Ten times the limit is refused just as well.
    EXPECT_FALSE(refusal(styleWithCanvasElements(imageWithHref(prefix + std::string(2621440, 'A')))).isEmpty());
}

TEST(HostileDocuments, PathsAndAttributeTextsAtTheirLimits)
{
    // Four characters plus 16380 times 'l' make 16384. The text is accepted although it draws
    // nothing sensible, so validation does not check path grammar here.
    const std::string path = "M0 0" + std::string(16384 - 4, 'l');
    EXPECT_TRUE(refusal(styleWithCanvasElements(pathWithD(path))).isEmpty());
    EXPECT_EQ(refusal(styleWithCanvasElements(pathWithD(path + "l"))),
        QStringLiteral(
            "Invalid style definition: /canvas/elements/0/attributes/d must not be longer than 16384 characters"));

    // The forbidden sequences are found anywhere in a long text, also after
    // long runs of the blanks the patterns skip.
    const std::string blanks(16000, ' ');
    // At 16005 characters this is still within the length limit, so the refusal comes from what
    // follows "url(". The next check differs in having '#' after the blanks, a reference inside
    // the document, and passes.
    EXPECT_FALSE(refusal(styleWithCanvasElements(pathWithD("url(" + blanks + "x"))).isEmpty());
    EXPECT_TRUE(refusal(styleWithCanvasElements(pathWithD("url(" + blanks + "#a)"))).isEmpty());
    std::string manyUrls;
    // Stops at 16002 characters, 2667 copies of six, which stays below the limit of 16384.
    while (manyUrls.size() < 16000)
        manyUrls += "url( #";
    EXPECT_TRUE(refusal(styleWithCanvasElements(pathWithD(manyUrls))).isEmpty());
    // The C++ literal gives two backslashes, which JSON decodes to one. The text is then 16001
    // characters long, so its length is not the reason for the refusal.
    EXPECT_FALSE(refusal(styleWithCanvasElements(pathWithD(std::string(16000, 'x') + "\\\\"))).isEmpty());

    const std::string transform(1024, 'x');
    const std::string attribute = R"({"type": "element", "name": "g", "attributes": {"transform": ")";
    EXPECT_TRUE(refusal(styleWithCanvasElements(attribute + transform + R"("}})")).isEmpty());
    // The extra x stands inside the raw literal, before the closing quote, and makes the value
    // 1025 characters long.
    EXPECT_FALSE(refusal(styleWithCanvasElements(attribute + transform + R"(x"}})")).isEmpty());
    // Ten megabytes in one attribute.
    EXPECT_FALSE(refusal(styleWithCanvasElements(attribute + std::string(10 << 20, 'x') + R"("}})")).isEmpty());
}

TEST(HostileDocuments, NestingUpToTheLimitAndBeyond)
{
    // Each group takes two levels (its object and its children list) below
    // the root, canvas and elements list: 63 groups reach the limit of 128.
    const int deepest = (kMaxJsonDepth - 2) / 2;
    const Style style = Style::parse(styleWithCanvasElements(nestedGroups(deepest)));
    const QString svg = render(style);
    // The innermost of the 63 groups has no children and is written as <g/>, which leaves 62
    // opening tags.
    EXPECT_EQ(svg.count(QStringLiteral("<g>")), deepest - 1);
    EXPECT_TRUE(svg.contains(QStringLiteral("<g/>")));

    const QString tooDeep = refusal(styleWithCanvasElements(nestedGroups(deepest + 1)));
    EXPECT_TRUE(tooDeep.startsWith(QStringLiteral("Invalid style definition: /canvas/elements/0/children/0/")));
    EXPECT_TRUE(tooDeep.endsWith(QStringLiteral("must not be nested more than 128 levels deep")));

    // Far beyond: a hundred thousand levels of lists, in text and in code.
    const std::string brackets = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(refusal(brackets).endsWith(QStringLiteral("must not be nested more than 128 levels deep")));
    // These brackets are never closed, yet the depth is what gets reported, so the limit has to
    // act while the text is still being read.
    EXPECT_TRUE(refusal(R"({"canvas": )" + std::string(100000, '[')).endsWith(QStringLiteral("levels deep")));

    Json deep = 1;
    // Builds the nest from the inside out. Moving the value hands over what is already there,
    // where a copy would duplicate the whole nest in each of the 100000 rounds. The value is also
    // destroyed when the test ends, and that has to work at this depth too.
    for (int i = 0; i < 100000; ++i) {
        Json list = Json::array();
        list.push_back(std::move(deep));
        deep = std::move(list);
    }
    Json options = Json::object();
    options["fontWeight"] = std::move(deep);
    EXPECT_TRUE(optionsRefusal(options).startsWith(QStringLiteral("Invalid options: /fontWeight/0/0/0/")));
    // The same object is passed as a style, which it does not resemble, so only the type of the
    // error is checked.
    EXPECT_THROW(Style::fromJson(options), StyleValidationError);
}

TEST(HostileDocuments, HugeListsAndMaps)
{
    std::string elements;
    for (int i = 0; i < 200000; ++i)
        elements += R"({"type": "element", "name": "g"},)";
    // JSON allows no comma after the last item; left in, it would make this a syntax error instead
    // of a test of the limit.
    elements.pop_back();
    EXPECT_EQ(refusal(styleWithCanvasElements(elements)),
        QStringLiteral("Invalid style definition: /canvas/elements must have at most 1024 items"));

    // Many palettes, each also with an invalid name: one detail per entry.
    std::string palettes;
    for (int i = 0; i < 50000; ++i)
        palettes += "\"P" + std::to_string(i) + R"(": {"values": ["#fff"]},)";
    palettes.pop_back();
    const QString manyPalettes
        = refusal(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "colors": {)" + palettes + "}}");
    EXPECT_TRUE(manyPalettes.startsWith(QStringLiteral(
        "Invalid style definition: /colors must have at most 512 properties, /colors/P0 name must match pattern")));
    // Passing the limit on the map does not stop the check of its entries: all 50000 names are
    // still reported.
    EXPECT_EQ(manyPalettes.count(QStringLiteral("name must match pattern")), 50000);

    // Tags: far too many, and all the same.
    std::string tags;
    for (int i = 0; i < 100000; ++i)
        tags += R"("mood",)";
    tags.pop_back();
    const QString manyTags = refusal(
        R"({"canvas": {"width": 1, "height": 1, "elements": []}, "components": {"c": {"width": 1, "height": 1, "variants": {"v": {"elements": [], "tags": [)"
        + tags + "]}}}}}");
    // Although all 100000 tags are equal, a single pair is named, so the message stays short.
    EXPECT_EQ(manyTags,
        QStringLiteral("Invalid style definition: /components/c/variants/v/tags must have at most 32 items, "
                       "/components/c/variants/v/tags must not contain duplicates (items 0 and 1 are equal)"));

    Json options = Json::object();
    Json families = Json::array();
    for (int i = 0; i < 1000000; ++i)
        families.push_back("Noto Sans");
    options["fontFamily"] = std::move(families);
    EXPECT_EQ(optionsRefusal(options), QStringLiteral("Invalid options: /fontFamily must have at most 128 items"));

    Json manyKeys = Json::object();
    for (int i = 0; i < 600; ++i)
        manyKeys["c" + std::to_string(i) + "Probability"] = 50;
    // The whole message is about the count, so the 600 keys themselves are acceptable names with
    // acceptable values.
    EXPECT_EQ(optionsRefusal(manyKeys), QStringLiteral("Invalid options: must have at most 512 properties"));
    Json longKey = Json::object();
    // The 129 letters are over the limit of 128 whether or not the suffix is counted.
    longKey[std::string(129, 'a') + "Probability"] = 1;
    EXPECT_TRUE(optionsRefusal(longKey).endsWith(QStringLiteral("name must not be longer than 128 characters")));
}

TEST(HostileDocuments, DuplicateKeysKeepTheirFirstPlaceAndLastValue)
{
    // Beyond 16 keys the decoder indexes the keys; both paths must agree.
    std::string colors;
    for (int i = 0; i < 20; ++i)
        colors += "\"p" + std::to_string(i) + R"(": {"values": ["#000"]},)";
    const Style style = Style::parse(
        std::string(R"({"canvas": {"width": 1, "height": 1, "elements": []}, "colors": {"a": {"values": ["#111"]}, )")
        + colors + R"("a": {"values": ["#222"]}, "p3": {"values": ["#333"]}}})");
    // The text holds 23 entries, but "a" and "p3" occur twice, which leaves 21 names.
    EXPECT_EQ(style.colors().size(), 21);
    EXPECT_EQ(style.colors().keys().front(), QStringLiteral("a"));
    EXPECT_EQ(style.colors().find(QStringLiteral("a"))->values, QStringList {QStringLiteral("#222")});
    EXPECT_EQ(style.colors().find(QStringLiteral("p3"))->values, QStringList {QStringLiteral("#333")});
    // The order is a, p0, p1, p2, p3, so the second "p3" changed the value without moving the key
    // to the end.
    EXPECT_EQ(style.colors().keys().at(4), QStringLiteral("p3"));
}

TEST(HostileDocuments, NonFiniteNumbersEverywhere)
{
    const double inf = std::numeric_limits<double>::infinity();
    Json style = Json::parse(R"({"canvas": {"width": 1, "height": 1, "elements": []},
        "components": {"c": {"width": 1, "height": 1, "variants": {}, "rotate": {"min": 0, "max": 1}}}})");
    // JSON text cannot express infinity or NaN, so they are put into the parsed value by code.
    style["components"]["c"]["rotate"]["max"] = inf;
    style["canvas"]["height"] = std::nan("");
    try {
        Style::fromJson(style);
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below is not involved.
        FAIL() << "accepted";
    } catch (const StyleValidationError& error) {
        // One error carries both details, and their order does not follow the order of the
        // assignments above.
        EXPECT_EQ(error.message(),
            QStringLiteral("Invalid style definition: /canvas/height must be a finite number, "
                           "/components/c/rotate/max must be a finite number"));
    }

    Json options = Json::object();
    options["eyesVariant"] = Json::object({{"round", -inf}});
    // The first angle is finite and goes unmentioned; the message names just items 1 and 2.
    options["backgroundColorAngle"] = Json::array({0, inf, -inf});
    EXPECT_EQ(optionsRefusal(options),
        QStringLiteral("Invalid options: /eyesVariant/round must be a finite number, "
                       "/backgroundColorAngle/1 must be a finite number, "
                       "/backgroundColorAngle/2 must be a finite number"));

    // Numbers that are huge but finite are judged by the rules.
    EXPECT_EQ(refusal(R"({"canvas": {"width": 1e300, "height": 1, "elements": []}})"),
        QStringLiteral("Invalid style definition: /canvas/width must be <= 1000000"));
    // 1e-400 is smaller than any positive double, so it cannot be held exactly; it still has to
    // end in the ordinary range error.
    EXPECT_TRUE(refusal(R"({"canvas": {"width": 1e-400, "height": 1, "elements": []}})")
                    .endsWith(QStringLiteral("/canvas/width must be >= 1")));
    // Thirty digits fit no 64-bit integer, yet the value must still reach the range check as a
    // number.
    EXPECT_EQ(refusal(R"({"canvas": {"width": 123456789012345678901234567890, "height": 1, "elements": []}})"),
        QStringLiteral("Invalid style definition: /canvas/width must be <= 1000000"));
}

TEST(HostileDocuments, ManyComponentsAndPalettesStillRender)
{
    // 512 components, each with 512 references in total to a palette chain.
    std::string components;
    std::string elements;
    for (int i = 0; i < 512; ++i) {
        const std::string name = "c" + std::to_string(i);
        // Component i has one variant whose rectangle takes its fill from palette i, and one that
        // is empty, so the seed decides which components draw anything.
        components += "\"" + name
            + R"(": {"width": 10, "height": 10, "rotate": {"min": -360, "max": 360, "step": 0.5}, "variants": {"a": {"elements": [{"type": "element", "name": "rect", "attributes": {"fill": {"type": "color", "name": "p)"
            + std::to_string(i) + R"("}}}]}, "b": {"elements": []}}},)";
        elements += R"({"type": "component", "name": ")" + name + R"("},)";
    }
    components.pop_back();
    elements.pop_back();
    std::string palettes;
    for (int i = 0; i < 512; ++i) {
        palettes += "\"p" + std::to_string(i) + R"(": {"values": ["#123456", "#abcdef", "#ffffff"])";
        // Each palette points to the one before it and p0 points nowhere, so the chain is 512 long
        // and ends without a cycle.
        if (i > 0)
            palettes += R"(, "contrastTo": "p)" + std::to_string(i - 1) + "\"";
        palettes += "},";
    }
    palettes.pop_back();
    const Style style = Style::parse(R"({"canvas": {"width": 100, "height": 100, "elements": [)" + elements
        + R"(]}, "components": {)" + components + R"(}, "colors": {)" + palettes + "}}");
    const QString svg = render(style, "many");
    // There is one <use> for each component on the canvas, including those whose chosen variant is
    // empty.
    EXPECT_EQ(svg.count(QStringLiteral("<use")), 512);
    EXPECT_EQ(svg, render(style, "many"));
}

TEST(HostileDocuments, PaletteCyclesFailCleanly)
{
    // a refers to b, and b refers first to c and then back to a. c has no references, so it can be
    // resolved before the cycle closes.
    const Style style = Style::parse(std::string(
        R"({"canvas": {"width": 1, "height": 1, "elements": [{"type": "element", "name": "rect", "attributes": {"fill": {"type": "color", "name": "a"}}}]},
        "colors": {"a": {"values": ["#000"], "contrastTo": "b"}, "b": {"values": ["#fff"], "notEqualTo": ["c", "a"]}, "c": {"values": ["#fff"]}}})"));
    Json options = Json::object();
    try {
        // The constructor alone must throw; svg() is not called.
        Avatar(style, options);
        FAIL() << "no cycle reported";
    } catch (const CircularColorReferenceError& error) {
        // The message lists the palettes of the cycle in the order they were entered and leaves
        // out c, which was already finished.
        EXPECT_EQ(error.message(), QStringLiteral("Circular color reference: a \u2192 b \u2192 a"));
    }

    // The stack unwinds and nothing is kept for the palettes of the cycle,
    // so asking again gives the same error, and c was resolved on the way.
    Resolver resolver(style, Options::validate(options));
    EXPECT_THROW(resolver.color(QStringLiteral("a")), CircularColorReferenceError);
    EXPECT_THROW(resolver.color(QStringLiteral("b")), CircularColorReferenceError);
    QStringList keys;
    // The memo can hold other values too, so the keys are filtered by their ending. A leftover
    // from a or b would show up here as a second key.
    for (const auto& [key, value] : resolver.memo()) {
        if (key.endsWith(QStringLiteral("Color")))
            keys << key;
    }
    EXPECT_EQ(keys, QStringList {QStringLiteral("cColor")});

    // The shortest cycle is a palette that refers to itself. The canvas is empty because the
    // colour is asked for directly.
    const Style self = Style::parse(std::string(
        R"({"canvas": {"width": 1, "height": 1, "elements": []}, "colors": {"a": {"values": ["#000"], "contrastTo": "a"}}})"));
    Resolver selfResolver(self, Options::validate(options));
    try {
        selfResolver.color(QStringLiteral("a"));
        FAIL() << "no cycle reported";
    } catch (const CircularColorReferenceError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Circular color reference: a \u2192 a"));
    }
}

TEST(HostileDocuments, DeepestDocumentsNeedLittleStack)
{
    // The deepest document the limit allows, validated, built and rendered,
    // and a chain of 512 palettes resolved, on a thread with half the
    // smallest main-thread stack we run on (1 MiB on Windows). In an
    // optimised build a quarter is enough.
    const int deepest = (kMaxJsonDepth - 2) / 2;
    std::string palettes;
    for (int i = 0; i < 512; ++i) {
        palettes += "\"p" + std::to_string(i) + R"(": {"values": ["#123456", "#abcdef"])";
        // p511 leads through notEqualTo down to p0, so the one rectangle filled with p511 makes
        // the whole chain resolve.
        if (i > 0)
            palettes += R"(, "notEqualTo": ["p)" + std::to_string(i - 1) + "\"]";
        palettes += "},";
    }
    palettes.pop_back();
    const std::string deep = R"({"canvas": {"width": 100, "height": 100, "elements": [)" + nestedGroups(deepest)
        + R"(, {"type": "element", "name": "rect", "attributes": {"fill": {"type": "color", "name": "p511"}}}]}, "colors": {)"
        + palettes + "}}";

    QString svg;
    // The lambda refers to local variables, which is sound because the test waits for the thread
    // before it reads svg or returns.
    QThread* thread = QThread::create([&] { svg = render(Style::parse(deep)); });
    // The stack size must be set before start(); it has no effect on a thread that is already
    // running.
    thread->setStackSize(512 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    delete thread;
    EXPECT_EQ(svg.count(QStringLiteral("<g>")), deepest - 1);
    // A fill beginning with '#' shows that p511 was resolved to an actual colour at the end of the
    // chain.
    EXPECT_TRUE(svg.contains(QStringLiteral("<rect fill=\"#")));
}
