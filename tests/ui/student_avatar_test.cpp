// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar_images.h"
#include "data/storage/picture_store.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"
#include "ui/shared/student_avatar.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Paints avatars into images and compares pixels, since what matters is the look: a student's
// picture cut to a circle, or a generated face derived from a seed. Fallbacks are checked by
// comparing a whole image with that of an avatar known to be generated. The last test has a worker
// draw the face and follows the change from empty circle to finished face by painting again and
// again.
QImage rendered(StudentAvatar& avatar)
{
    QImage image(avatar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the area around the circle stays transparent, which the alpha
    // checks at the corners depend on.
    avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QByteArray png(const QColor& color, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Compares each colour channel by itself and ignores alpha. With the default tolerance a red of
// 188 still passes for 200, while 187 does not.
bool near(QRgb a, QColor b, int tolerance = 12)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

TEST(StudentAvatar, ShowsThePictureClippedToACircle)
{
    TempDir dir;
    PictureStore store(dir.file("pictures"));
    // import() yields the name under which the store keeps the picture, and the avatar asks for it
    // by that name.
    const QString name = await(store.import(png(QColor(200, 30, 30), 300, 300)));

    StudentAvatar avatar(&store, 56);
    avatar.setStudent("abc123", name, false);
    EXPECT_TRUE(avatar.showsPicture());
    const QImage image = rendered(avatar);
    // At size 56 the centre is (28, 28). The point (1, 1) lies about 38 pixels from it, well
    // beyond the radius of 28.
    EXPECT_TRUE(near(image.pixel(28, 28), QColor(200, 30, 30)));
    EXPECT_EQ(qAlpha(image.pixel(28, 28)), 255);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0); // outside the circle
}

TEST(StudentAvatar, FallsBackToTheGeneratedAvatar)
{
    TempDir dir;
    PictureStore store(dir.file("pictures"));
    StudentAvatar generated(&store, 36);
    generated.setStudent("seed-7", std::nullopt, false);

    // A picture that is missing, and one that is not an image.
    StudentAvatar missing(&store, 36);
    // A well-formed name for which no file exists in the store.
    missing.setStudent("seed-7", QString(64, 'a') + ".jpg", false);
    EXPECT_FALSE(missing.showsPicture());
    EXPECT_EQ(rendered(missing), rendered(generated));

    // Nothing was imported in this test, so the folder is created by hand before a file is written
    // into it.
    QDir().mkpath(dir.file("pictures"));
    QFile broken(dir.file("pictures/" + QString(64, 'b') + ".jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a jpeg");
    broken.close();
    StudentAvatar unreadable(&store, 36);
    unreadable.setStudent("seed-7", QString(64, 'b') + ".jpg", false);
    // The file exists but cannot be decoded, and that must end in the same face as a missing one.
    EXPECT_FALSE(unreadable.showsPicture());
    EXPECT_EQ(rendered(unreadable), rendered(generated));

    // No store yet, and an empty seed drawn as the avatar of "student".
    StudentAvatar noStore(nullptr, 36);
    // A picture name without a store to load it from must be harmless and lead to the generated
    // face.
    noStore.setStudent("", QString(64, 'a') + ".jpg", false);
    StudentAvatar student(nullptr, 36);
    student.setStudent("student", std::nullopt, false);
    EXPECT_EQ(rendered(noStore), rendered(student));
}

TEST(StudentAvatar, InactiveStudentsAreDimmed)
{
    StudentAvatar active(nullptr, 36);
    active.setStudent("seed-1", std::nullopt, false);
    StudentAvatar inactive(nullptr, 36);
    inactive.setStudent("seed-1", std::nullopt, true);
    const int alphaActive = qAlpha(rendered(active).pixel(18, 18));
    const int alphaInactive = qAlpha(rendered(inactive).pixel(18, 18));
    EXPECT_EQ(alphaActive, 255);
    // Dimming means 45 percent opacity: 0.45 * 255 is 114.75, and the margin of 3 admits alpha
    // values from 112 to 117.
    EXPECT_NEAR(alphaInactive, 0.45 * 255, 3);
}

// In a list the avatar first shows its empty circle and fills in once a
// worker has rendered it; then it looks as if drawn at once.
TEST(StudentAvatar, InTheBackgroundTheFaceFollowsTheEmptyCircle)
{
    const QString seed = QStringLiteral("Hintergrund-Test");
    StudentAvatar direct(nullptr, 36);
    direct.setStudent(seed, std::nullopt, false);
    const QImage face = rendered(direct);

    // Drawing the comparison face may have left it in the cache, where the listed avatar would
    // find it at once and never show its empty circle.
    avatars::clearStudentAvatarImages();
    StudentAvatar listed(nullptr, 36);
    // Set before the student, so that the first paint already leaves the face to the worker.
    listed.setRenderInBackground(true);
    listed.setStudent(seed, std::nullopt, false);
    const QImage first = rendered(listed);
    EXPECT_NE(first, face);
    // QImage comparison also takes the pixel format into account, so the expected circle is
    // converted before the two are compared.
    EXPECT_EQ(first, studentAvatarCircle(QImage(), {}, 36, 1.0, false).convertToFormat(first.format()));
    // The render was asked for by that paint; once it is cached, the face shows.
    EXPECT_TRUE(waitUntil([&] { return !avatars::cachedStudentAvatarImage(seed, 36).isNull(); }));
    // Paints anew on each poll, because an image taken earlier would never change.
    EXPECT_TRUE(waitUntil([&] { return rendered(listed) == face; }));
}
