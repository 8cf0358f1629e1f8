// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar.h"
#include "avatars/avatar_svg_cache.h"
#include "avatars/renderer.h"
#include "testkit/qstring_printer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kladdora::avatars;

namespace {

// Renders avatars with the built-in style and checks the text of the SVG. rootTag() cuts out
// everything up to the first '>', so that checks on the root's attributes are not confused by
// those of inner elements; without a '>' it returns an empty string. The remaining checks search
// the whole document, or compare documents made from equal and different seeds.
QString rootTag(const QString& svg)
{
    return svg.left(svg.indexOf(QLatin1Char('>')) + 1);
}

} // namespace

TEST(BuiltInStyle, PassesEveryCheck)
{
    const Style& style = builtInStyle();
    EXPECT_EQ(style.canvas().width, 100);
    EXPECT_EQ(style.canvas().height, 100);
    EXPECT_EQ(style.meta().source.name, QStringLiteral("Sprouts"));
    EXPECT_EQ(style.meta().creator.name, QStringLiteral("Wendrix"));
    EXPECT_TRUE(style.colors().contains(QStringLiteral("background")));
}

TEST(BuiltInStyle, StudentAvatarDocument)
{
    const QString svg = avatarSvg(QStringLiteral("k3x9q0m2abcd"));
    const QString root = rootTag(svg);
    // This also pins the order of the first attributes; the viewBox repeats the 100 by 100 canvas
    // of the style.
    EXPECT_TRUE(root.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" ")));
    EXPECT_TRUE(root.contains(QStringLiteral(" fill=\"none\"")));
    EXPECT_TRUE(root.contains(QStringLiteral(" shape-rendering=\"auto\"")));
    EXPECT_TRUE(root.endsWith(QStringLiteral(" aria-hidden=\"true\">")));
    // Without a fixed width and height the picture takes its size from where it is placed. The
    // leading blank keeps names such as stroke-width from matching.
    EXPECT_FALSE(root.contains(QStringLiteral(" width=")));
    EXPECT_FALSE(root.contains(QStringLiteral(" height=")));
    EXPECT_FALSE(svg.contains(QStringLiteral("<title>")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));

    // The clip group is there at radius 0.
    EXPECT_TRUE(svg.contains(QStringLiteral("rx=\"0\" ry=\"0\"/></clipPath>")));
    // Sprouts is not a remix: its own creator drew it.
    EXPECT_TRUE(svg.contains(QStringLiteral("<dc:rights>&#8220;Sprouts&#8221;"))
        || svg.contains(QStringLiteral("<dc:rights>\u201CSprouts\u201D")));
    EXPECT_FALSE(svg.contains(QStringLiteral("Remix of")));
    // The animation variants have weight 0; student avatars never move.
    EXPECT_FALSE(svg.contains(QStringLiteral("plnt-fast")));
    EXPECT_FALSE(svg.contains(QStringLiteral("plnt-slow")));
    EXPECT_FALSE(svg.contains(QStringLiteral("plnt-medium")));
}

TEST(BuiltInStyle, SameSeedSameDocument)
{
    const Style& style = builtInStyle();
    for (const char* seed : {"a", "seed-17", "Anna Lena Meyer", ""}) {
        Json options = Json::object();
        options["seed"] = seed;
        // Each side builds its own Avatar, so the equality cannot come from one object handing
        // back text it kept.
        EXPECT_EQ(Avatar(style, options).svg(), Avatar(style, options).svg()) << seed;
    }
    // Without this, a renderer that ignored the seed would pass the loop above.
    EXPECT_NE(avatarSvg(QStringLiteral("one")), avatarSvg(QStringLiteral("two")));
}
