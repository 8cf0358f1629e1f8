// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar.h"
#include "avatars/avatar_images.h"
#include "avatars/avatar_svg_cache.h"
#include "avatars/svg_rasterizer.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace kladdora::avatars;

namespace {

// A red square with a round clip: the corners stay transparent.
const char* kClipped = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <defs><clipPath id="c"><rect width="10" height="10" rx="5" ry="5"/></clipPath></defs>
  <g clip-path="url(#c)"><rect width="10" height="10" fill="#ff0000"/></g></svg>)svg";

} // namespace

TEST(SvgRasterizer, DrawsWithClipPaths)
{
    // The 10-unit view box is drawn at 40 pixels, a scale of 4, so the clip radius of 5 becomes a
    // circle of radius 20 around the centre.
    const QImage image = svg_rasterizer::render(QByteArray(kClipped), QSize(40, 40));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(39, 39).alpha(), 0);
    // The centre of this pixel lies 18.5 pixels from the middle, inside the radius of 20, so it
    // must be fully red and not blended at the edge.
    EXPECT_EQ(image.pixelColor(20, 1), QColor(255, 0, 0));
}

TEST(SvgRasterizer, ReferencedSymbolsAndTransforms)
{
    // The square inside defs must not be drawn where it is declared, which is why pixel (5, 5) is
    // checked as well. The use element moves it to 50..60 on both axes, so (55, 55) is its middle.
    const QImage image = svg_rasterizer::render(
        QStringLiteral(
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><defs><g id="s"><rect width="10" height="10" fill="#0000ff"/></g></defs>)svg"
            R"svg(<use transform="translate(50 50)" href="#s"/></svg>)svg"),
        QSize(100, 100));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(55, 55), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
}

TEST(SvgRasterizer, RefusesWhatItCannotDraw)
{
    // A null image is the failure signal, for malformed or empty input as well as for a zero or
    // oversized dimension.
    EXPECT_TRUE(svg_rasterizer::render(QByteArray("not svg"), QSize(10, 10)).isNull());
    EXPECT_TRUE(svg_rasterizer::render(QByteArray(), QSize(10, 10)).isNull());
    EXPECT_TRUE(svg_rasterizer::render(QByteArray(kClipped), QSize(0, 10)).isNull());
    EXPECT_TRUE(svg_rasterizer::render(QByteArray(kClipped), QSize(5000, 10)).isNull());
}

TEST(StudentAvatarImage, DrawsTheGeneratedAvatar)
{
    // The comparison of cacheKey() below is stricter than comparing pixels: equal keys mean that
    // both images share the same data, which a second rendering would not give.
    const QImage image = studentAvatarImage(QStringLiteral("k3x9q0m2abcd"), 36);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(36, 36));
    // The background fills the whole square.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(image.pixelColor(35, 35).alpha(), 255);
    // It matches a fresh rendering of the same SVG.
    EXPECT_EQ(image, svg_rasterizer::render(avatarSvg(QStringLiteral("k3x9q0m2abcd")), QSize(36, 36)));
    // And comes from memory the second time.
    EXPECT_EQ(studentAvatarImage(QStringLiteral("k3x9q0m2abcd"), 36).cacheKey(), image.cacheKey());
    // A new size for a known seed must not return the 36-pixel image.
    EXPECT_EQ(studentAvatarImage(QStringLiteral("k3x9q0m2abcd"), 72).size(), QSize(72, 72));
}

TEST(StudentAvatarImage, EmptySeedDrawsTheStudentAvatar)
{
    // Two null images would compare equal, but then the second check would fail, since it needs
    // different pictures for different seeds.
    EXPECT_EQ(studentAvatarImage(QString(), 28), studentAvatarImage(QStringLiteral("student"), 28));
    EXPECT_NE(studentAvatarImage(QStringLiteral("a"), 28), studentAvatarImage(QStringLiteral("student"), 28));
}

TEST(StudentAvatarImage, BadRequestsGiveNullImages)
{
    // A zero size, a size of 4097 and a seed of 1025 characters each give a null image.
    EXPECT_TRUE(studentAvatarImage(QStringLiteral("a"), 0).isNull());
    EXPECT_TRUE(studentAvatarImage(QStringLiteral("a"), 4097).isNull());
    EXPECT_TRUE(studentAvatarImage(QString(1025, QLatin1Char('x')), 28).isNull());
}

TEST(SvgRasterizer, RandomizedIdsDrawTheSamePicture)
{
    // Every reference follows its renamed id: symbols, clip paths and
    // gradients still resolve.
    Json plain = Json::object();
    // The gradient and the rounded border add references by id to those of the style's own
    // symbols, so a reference left behind by the renaming would change the picture.
    plain["seed"] = "seed-3";
    plain["backgroundColorFill"] = "linear";
    plain["borderRadius"] = 30;
    Json randomized = plain;
    randomized["idRandomization"] = true;
    const QString plainSvg = Avatar(builtInStyle(), plain).svg();
    const QString randomizedSvg = Avatar(builtInStyle(), randomized).svg();
    // If both documents were the same, the pixel comparison below would prove nothing.
    ASSERT_NE(plainSvg, randomizedSvg);
    const QImage expected = svg_rasterizer::render(plainSvg, QSize(64, 64));
    // Two null images compare equal, so a failed rendering has to be ruled out first.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(svg_rasterizer::render(randomizedSvg, QSize(64, 64)), expected);
    // The rounded clip leaves the corner empty, the gradient fills the rest.
    EXPECT_EQ(expected.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(expected.pixelColor(32, 2).alpha(), 255);
}
