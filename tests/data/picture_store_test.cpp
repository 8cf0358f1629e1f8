// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/picture_cleanup.h"
#include "data/session/database_session.h"
#include "data/storage/picture_store.h"
#include "testkit/class_data_env.h"
#include "testkit/database_files.h"
#include "testkit/file_size_limit.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace kladdora;
using namespace kladdora::testkit;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

QImage solid(int width, int height, QColor colour = QColor(30, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The nearest of a few saturated colours, by name, for reading back pixels
// that went through scaling and JPEG.
std::string colourAt(const QImage& image, int x, int y)
{
    // The squared distance in RGB decides. A pixel of (250, 20, 10) is 25 + 400 + 100 = 525 from
    // red but 63000 from black, so it reads as "red" in spite of JPEG noise.
    const QColor c = image.pixelColor(x, y);
    const struct {
        const char* name;
        QColor colour;
    } palette[] = {
        {"red", Qt::red},
        {"green", Qt::green},
        {"blue", Qt::blue},
        {"yellow", Qt::yellow},
        {"black", Qt::black},
        {"white", Qt::white},
    };
    const char* best = "";
    // The largest possible distance is 3 * 255 * 255 = 195075, so the first palette entry always
    // beats this start value and a name is always found.
    int bestDistance = INT_MAX;
    for (const auto& p : palette) {
        const int dr = c.red() - p.colour.red(), dg = c.green() - p.colour.green(), db = c.blue() - p.colour.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p.name;
        }
    }
    return best;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// An existing file is truncated first. The fatal assertion leaves only this function, so the
// calling test goes on after a failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Hidden and system entries are included so that leftover temporary files and links show up too. A
// directory that does not exist gives an empty list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An EXIF block (APP1 segment) holding only the orientation tag, big-endian.
QByteArray exifOrientation(quint16 orientation)
{
    // Built apart from the "Exif" prefix because offsets inside the block count from its own first
    // byte.
    QByteArray tiff;
    tiff += QByteArray("MM\x00\x2a", 4); // byte order, magic 42
    tiff += QByteArray("\x00\x00\x00\x08", 4); // first IFD at offset 8
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03", 4); // tag 0x0112 orientation, type SHORT
    tiff += QByteArray("\x00\x00\x00\x01", 4); // count 1
    // A SHORT takes the first two bytes of the four-byte value field, high byte first: orientation
    // 6 becomes 00 06, followed by the padding.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\x00\x00", 2); // value padding
    tiff += QByteArray("\x00\x00\x00\x00", 4); // no next IFD
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two bytes but not the marker. The TIFF part has 26 bytes
    // and the body 32, so 34 is written, as 00 22.
    const int length = body.size() + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
}

// A JPEG with the EXIF block right after the start-of-image marker.
QByteArray withExif(const QByteArray& jpeg, quint16 orientation)
{
    // The splice below counts on the two marker bytes standing first; in other data the block
    // would land in the wrong place.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    return jpeg.left(2) + exifOrientation(orientation) + jpeg.mid(2);
}

// A JPEG in three upright bands of equal width, red, green and blue, built
// from an 8-bit indexed image so the test's own copy stays small; decoded, it
// has 32-bit pixels.
QByteArray bandedJpeg(int width, int height)
{
    // One byte a pixel: 12000 x 9000 takes 108 MB here instead of the 432 MB of a 32-bit image.
    QImage bands(width, height, QImage::Format_Indexed8);
    bands.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    // The colour index is x * 3 / width, rounded down. At width 12000, x = 3999 gives 0 (red),
    // 4000 gives 1 (green) and 8000 gives 2 (blue).
    for (int x = 0; x < width; ++x)
        bands.scanLine(0)[x] = uchar(qint64(x) * 3 / width);
    // All rows are alike, so the first is copied. Only width bytes are copied, not the padding a
    // scan line may have at its end.
    for (int y = 1; y < height; ++y)
        std::memcpy(bands.scanLine(y), bands.constScanLine(0), width);
    return encoded(bands, "JPEG", 20);
}

// Sets the largest image QImageReader may allocate, in megabytes, for as long
// as it lives.
class ReaderAllocationLimit {
public:
    // The limit is static in QImageReader and so holds for the whole process, including a reader
    // that an import creates out of the test's sight.
    explicit ReaderAllocationLimit(int megabytes)
        : previous_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    // Restoring in the destructor also covers a test that leaves the block early through an
    // exception or a fatal assertion.
    ~ReaderAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    ReaderAllocationLimit(const ReaderAllocationLimit&) = delete;
    ReaderAllocationLimit& operator=(const ReaderAllocationLimit&) = delete;

private:
    int previous_;
};

// A pictures directory beside a fresh database file.
class PictureStoreTest : public testing::Test {
protected:
    // Nothing is created on disk for the pictures here, so tests can check whether an import or a
    // clean-up makes the directory.
    PictureStoreTest()
        : pictures(dir.file("pictures"))
        , store(pictures)
    {
    }
    // The database is closed while its directory still exists, and events still queued are then
    // handled. One test has closed it already, so close() is called a second time there.
    ~PictureStoreTest() override
    {
        if (db) {
            await(db->close());
            QCoreApplication::processEvents();
        }
    }

    // Opened on first use, so tests that only import never create a database. The object stays the
    // same for the rest of the test.
    AppDatabase& database()
    {
        if (!db)
            db = await(openDatabaseFile(dir.file("k.sqlite"), std::nullopt));
        return *db;
    }

    // Waits for the result. A failed import throws from here, which the tests for full disks and
    // unreadable images rely on.
    QString import(const QByteArray& bytes) { return await(store.import(bytes)); }
    // A picture that cannot be read fails the test but is still returned, so callers assert the
    // size before they look at pixels.
    QImage stored(const QString& name)
    {
        QImage image(store.file(name));
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        return image;
    }

    std::int64_t addClass(const QString& name)
    {
        // The values are captured by copy because the function runs on the database's worker, not
        // in the test's thread.
        return await(database().write([name](SqlContext& ctx) {
            return insert(ctx, SchoolClassPatch {{}, name, 2024, day(2025, 2, 1), {}});
        }));
    }
    // Only the picture's name goes into the row. No file is created, so tests place one themselves
    // where they need it.
    std::int64_t addStudent(std::int64_t classId, const QString& lastName, std::optional<QString> picture)
    {
        return await(database().write([classId, lastName, picture](SqlContext& ctx) {
            StudentPatch s;
            s.classId = classId;
            s.firstName = QStringLiteral("Anna");
            s.lastName = lastName;
            s.picture = picture;
            return insert(ctx, s);
        }));
    }
    // The payload is stored as given, without a look at its content, which lets tests put in
    // older, later or broken ones.
    void addCheckpointWithPayload(std::int64_t classId, const QString& payload)
    {
        await(database().write([classId, payload](SqlContext& ctx) {
            CheckpointPatch c;
            c.classId = classId;
            c.className = QStringLiteral("5a");
            c.startYear = 2024;
            c.createdAt = QDateTime::currentDateTime();
            c.kind = CheckpointKind::manual;
            c.payload = payload;
            insert(ctx, c);
        }));
    }
    // A checkpoint holding the class as it is now.
    void addCheckpoint(std::int64_t classId)
    {
        // Capturing and storing are two separate database jobs. This is sound because the tests
        // change nothing between them.
        const QString payload = await(
            database().run([classId](SqlContext& ctx) { return ClassSnapshot::capture(ctx, classId).encode(); }));
        addCheckpointWithPayload(classId, payload);
    }
    template <typename... Args> void run(const std::string& sql, const Args&... args)
    {
        exec(database(), sql, args...);
    }

    // Gives the number of deleted files. The database is opened first because db is still null
    // before its first use.
    int collect()
    {
        database();
        return await(collectUnreferencedPictures(store, db));
    }

    // Plain files standing in for pictures (the clean-up goes by name only).
    void placeFiles(std::initializer_list<const char*> names)
    {
        QDir().mkpath(pictures);
        for (const char* name : names)
            writeFile(QDir(pictures).filePath(QString::fromUtf8(name)), QByteArray("picture ") + name);
    }

    // The order matters: the constructor builds pictures from dir and store from pictures.
    // Destruction runs backwards, so the database object goes before its directory.
    TempDir dir;
    QString pictures;
    PictureStore store;
    std::shared_ptr<AppDatabase> db;
};

} // namespace

// --- import -----------------------------------------------------------------

TEST_F(PictureStoreTest, ALandscapePhotoIsCutToItsCentreSquareOf512)
{
    // Thirds in red, green and blue, with a black stripe at the middle.
    QImage photo = solid(1000, 600, Qt::green);
    {
        // The painter sits in a block of its own so that it has finished before the image is
        // encoded.
        QPainter p(&photo);
        p.fillRect(0, 0, 200, 600, Qt::red);
        p.fillRect(800, 0, 200, 600, Qt::blue);
        p.fillRect(490, 0, 20, 600, Qt::black);
    }
    // PNG is lossless, so any blurring of colours comes from the import alone.
    const QString name = import(encoded(photo, "PNG"));
    const QImage picture = stored(name);
    // The square is x = 200..800 of the photo, scaled by 512 / 600. The stripe at 490..510 lands
    // at about 247..265, so 256 is black while 238 and 274 on either side are green.
    ASSERT_EQ(picture.size(), QSize(512, 512));
    for (int y : {3, 256, 508}) {
        // The cut-off sides are gone right to the edges.
        EXPECT_EQ(colourAt(picture, 2, y), "green") << y;
        EXPECT_EQ(colourAt(picture, 509, y), "green") << y;
        // The middle of the photo is the middle of the picture.
        EXPECT_EQ(colourAt(picture, 256, y), "black") << y;
        EXPECT_EQ(colourAt(picture, 238, y), "green") << y;
        EXPECT_EQ(colourAt(picture, 274, y), "green") << y;
    }
}

TEST_F(PictureStoreTest, AnImageSmallerThan512IsCroppedButNotEnlarged)
{
    // The centre square takes rows 50 to 350, exactly the green part. Being one row off at the top
    // or bottom would let red or blue come close to the tested rows 1 and 298.
    QImage photo = solid(300, 400, Qt::green);
    {
        QPainter p(&photo);
        p.fillRect(0, 0, 300, 50, Qt::red);
        p.fillRect(0, 350, 300, 50, Qt::blue);
    }
    const QImage picture = stored(import(encoded(photo, "PNG")));
    ASSERT_EQ(picture.size(), QSize(300, 300));
    for (int x : {2, 150, 297}) {
        EXPECT_EQ(colourAt(picture, x, 1), "green") << x;
        EXPECT_EQ(colourAt(picture, x, 298), "green") << x;
    }
}

TEST_F(PictureStoreTest, TheSquareSideIsTheShorterSideCappedAt512)
{
    // The side is min(width, height, 512): 513 x 2000 is scaled down by a single pixel to 512,
    // while 37 x 5 keeps its 5.
    const struct {
        int width, height, side;
    } cases[] = {
        {1000, 600, 512},
        {600, 1000, 512},
        {400, 300, 300},
        {512, 512, 512},
        {513, 2000, 512},
        {3000, 513, 512},
        {37, 5, 5},
        {1, 1, 1},
    };
    for (const auto& c : cases) {
        const QImage picture = stored(import(encoded(solid(c.width, c.height), "PNG")));
        EXPECT_EQ(picture.size(), QSize(c.side, c.side)) << c.width << "x" << c.height;
    }
}

TEST_F(PictureStoreTest, PicturesAreJpegFilesNamedByTheirSha256)
{
    const QByteArray source = encoded(solid(200, 120), "PNG");
    const QString name = import(source);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.jpg$")).match(name).hasMatch())
        << name.toStdString();
    const QByteArray bytes = readFile(store.file(name));
    EXPECT_TRUE(bytes.startsWith("\xff\xd8\xff"));
    // The hash is that of the stored JPEG, not of the PNG handed in, so a file can be checked
    // against its own name.
    EXPECT_EQ(name, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) + ".jpg");
    QImageReader reader(store.file(name));
    // Without this the reader could go by the .jpg suffix and prove nothing about the content.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "jpeg");
    // Nothing else is left in the directory (no temporary files).
    EXPECT_THAT(entries(pictures), ElementsAre(name));
}

TEST_F(PictureStoreTest, TheSameImageTwiceIsStoredOnceUnderOneName)
{
    const QByteArray source = encoded(solid(640, 480), "JPEG", 80);
    const QString first = import(source);
    const QString path = store.file(first);
    // Backdate the file: a second write would show as a new modification time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // ReadWrite keeps the content, where WriteOnly would empty the file. It has to be open for
        // its time to be set.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray bytes = readFile(path);

    // This holds only as long as encoding is deterministic: the same input has to give the same
    // JPEG bytes and so the same name.
    EXPECT_EQ(import(source), first);
    EXPECT_THAT(entries(pictures), ElementsAre(first));
    EXPECT_EQ(readFile(path), bytes);
    // One second of tolerance covers file systems that store times coarsely; a rewrite would be
    // off by three days.
    EXPECT_LE(std::abs(QFileInfo(path).lastModified().secsTo(old)), 1);
}

TEST_F(PictureStoreTest, AFileUnderThePicturesNameWithOtherBytesIsReplaced)
{
    const QByteArray source = encoded(solid(64, 64), "PNG");
    const QString name = import(source);
    const QByteArray good = readFile(store.file(name));
    // Half the bytes under the right name: that a file of this name exists is not enough for the
    // import to skip writing.
    writeFile(store.file(name), good.left(good.size() / 2)); // e.g. a damaged copy
    EXPECT_EQ(import(source), name);
    EXPECT_EQ(readFile(store.file(name)), good);
    EXPECT_THAT(entries(pictures), ElementsAre(name));
}

TEST_F(PictureStoreTest, AFullDiskFailsTheImportAndLeavesNoPartialPicture)
{
    // Stored before the limit applies, so the test can also show that a failed import leaves
    // earlier pictures alone.
    const QString kept = import(encoded(solid(64, 64), "PNG"));
    const QByteArray keptBytes = readFile(store.file(kept));
    // A small noisy photo: its JPEG is larger than the limit but small
    // enough to sit in the file's write buffer until the commit (the case
    // a commit without its own flush check lets pass as a success).
    QImage noise(80, 80, QImage::Format_RGB32);
    // The values jump from pixel to pixel, which JPEG compresses badly, and the formula gives the
    // same picture in every run.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    std::string failure;
    {
        // The limit of 2048 bytes covers the import alone; the block ends it before the checks
        // that follow.
        const testkit::FileSizeLimit full(2 * 1024);
        try {
            import(encoded(noise, "PNG"));
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    // An import that reports success leaves the text empty and fails here.
    EXPECT_THAT(failure, HasSubstr("Cannot write"));
    EXPECT_THAT(entries(pictures), ElementsAre(kept));
    EXPECT_EQ(readFile(store.file(kept)), keptBytes);
}

TEST_F(PictureStoreTest, APortraitPhotoWithAnOrientationTagIsStoredUpright)
{
    // The camera's pixels lie sideways: red top left, green top right, blue
    // bottom left, yellow bottom right. Orientation 6 says "turn 90° clockwise
    // to view", which puts blue top left, red top right, yellow bottom left and
    // green bottom right.
    QImage sensor(400, 300, QImage::Format_RGB32);
    {
        QPainter p(&sensor);
        p.fillRect(0, 0, 200, 150, Qt::red);
        p.fillRect(200, 0, 200, 150, Qt::green);
        p.fillRect(0, 150, 200, 150, Qt::blue);
        p.fillRect(200, 150, 200, 150, Qt::yellow);
    }
    // High quality keeps the colours clear. The same bytes are used with and without the tag, so
    // only the tag can explain a difference.
    const QByteArray jpeg = encoded(sensor, "JPEG", 95);

    // The control case: without a tag the pixels stay as the camera wrote them. The square is x =
    // 50..350 at full size, so (40, 40) comes from (90, 40), which is red.
    const QImage sideways = stored(import(jpeg));
    ASSERT_EQ(sideways.size(), QSize(300, 300));
    EXPECT_EQ(colourAt(sideways, 40, 40), "red");

    const QImage upright = stored(import(withExif(jpeg, 6)));
    ASSERT_EQ(upright.size(), QSize(300, 300));
    // Turned, the photo is 300 x 400 and the square takes rows 50 to 350. The point (40, 40) comes
    // from (40, 90), in the blue corner.
    EXPECT_EQ(colourAt(upright, 40, 40), "blue");
    EXPECT_EQ(colourAt(upright, 260, 40), "red");
    EXPECT_EQ(colourAt(upright, 40, 260), "yellow");
    EXPECT_EQ(colourAt(upright, 260, 260), "green");
    // The stored file carries no orientation of its own.
    QImageReader reader(store.file(import(withExif(jpeg, 6))));
    // The pixels are turned already, so a tag left in the file would make viewers turn them again.
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
}

TEST_F(PictureStoreTest, AHugePhotoIsDecodedAtTheSizeItIsStoredAt)
{
    // 108 megapixels: decoded whole, 432 MB, above what QImageReader allows by
    // default (256 MB). The import needs only a small fraction of that.
    const QByteArray jpeg = bandedJpeg(12000, 9000);
    QImage picture, upright;
    {
        // At an eighth of its size the photo takes 1500 x 1125 x 4 bytes, about 6.75 MB, and fits
        // under 16 MB; decoded whole it does not. The limit also covers reading back the stored
        // picture, which needs about 1 MB.
        const ReaderAllocationLimit limit(16);
        picture = stored(import(jpeg));
        upright = stored(import(withExif(jpeg, 6)));
    }
    // The centre square spans x = 1500..10500: red to 4000, green to 8000,
    // then blue.
    ASSERT_EQ(picture.size(), QSize(512, 512));
    // The scale is 512 / 9000, so the band edges lie at 2500 * 512 / 9000 = 142 and 6500 * 512 /
    // 9000 = 370. The samples at 135 and 150, and at 360 and 375, sit close to either side.
    for (int y : {20, 256, 490}) {
        EXPECT_EQ(colourAt(picture, 20, y), "red") << y;
        EXPECT_EQ(colourAt(picture, 135, y), "red") << y;
        EXPECT_EQ(colourAt(picture, 150, y), "green") << y;
        EXPECT_EQ(colourAt(picture, 360, y), "green") << y;
        EXPECT_EQ(colourAt(picture, 375, y), "blue") << y;
        EXPECT_EQ(colourAt(picture, 490, y), "blue") << y;
    }
    // Turned a quarter clockwise, the bands lie across: red on top.
    ASSERT_EQ(upright.size(), QSize(512, 512));
    // The edges are again at about 142 and 370, now counted from the top, so one row in each band
    // is enough.
    for (int x : {20, 256, 490}) {
        EXPECT_EQ(colourAt(upright, x, 20), "red") << x;
        EXPECT_EQ(colourAt(upright, x, 256), "green") << x;
        EXPECT_EQ(colourAt(upright, x, 490), "blue") << x;
    }
}

TEST_F(PictureStoreTest, TransparentPartsBecomeWhite)
{
    QImage logo(100, 100, QImage::Format_ARGB32);
    // Transparent pixels are black with zero alpha. JPEG has no alpha, so simply dropping it would
    // turn them black.
    logo.fill(Qt::transparent);
    // The temporary painter ends with this statement, before the image is encoded.
    QPainter(&logo).fillRect(50, 0, 50, 100, Qt::red);
    const QImage picture = stored(import(encoded(logo, "PNG")));
    EXPECT_EQ(colourAt(picture, 10, 50), "white");
    EXPECT_EQ(colourAt(picture, 90, 50), "red");
}

TEST_F(PictureStoreTest, BytesThatAreNoImageFailWithUnsupportedImageAndWriteNothing)
{
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 131 + 7) % 251);
    // Its first eight bytes are a valid signature with nothing behind it, so a check of the
    // signature alone would accept them.
    const QByteArray png = encoded(solid(50, 50), "PNG");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a text file", QByteArray("Das ist kein Bild, auch wenn die Datei foto.png heißt.\n")},
        {"no bytes", QByteArray()},
        {"noise", noise},
        {"the PNG signature alone", png.left(8)},
    };
    for (const auto& c : cases) {
        // Only UnsupportedImageError is caught; another exception type leaves the test and fails
        // it.
        try {
            import(c.bytes);
            ADD_FAILURE() << c.what << " was imported";
        } catch (const UnsupportedImageError& e) {
            EXPECT_STREQ(e.what(), "Unsupported image") << c.what;
        }
    }
    // The directory does not even exist, so the bytes have to be decoded before anything is
    // created on disk.
    EXPECT_FALSE(QFileInfo::exists(pictures));
}

TEST_F(PictureStoreTest, FileNeverLeavesThePicturesDirectory)
{
    const QString name = QStringLiteral("0123abcd.jpg");
    // The file does not exist: the path is worked out from the name alone.
    EXPECT_EQ(store.file(name), QDir(pictures).filePath(name));
    // Two dots inside a name are harmless; only ".." as a path part leads upwards.
    EXPECT_EQ(store.file(QStringLiteral("a..b.jpg")), QDir(pictures).filePath(QStringLiteral("a..b.jpg")));
    // Backslashes and a drive prefix are refused on every platform, not just where they have a
    // meaning. The answer to a bad name is an empty path, not an exception.
    for (const char* bad :
        {"", ".", "..", "../kladdora.sqlite", "sub/x.jpg", "/etc/passwd", "..\\x.jpg", "C:x.jpg", "a/../../b"})
        EXPECT_EQ(store.file(QString::fromUtf8(bad)), QString()) << bad;
    // Put together from pieces because a C string would end at the zero character. System calls
    // could cut the path at the same place.
    EXPECT_EQ(store.file(QStringLiteral("x") + QChar(0) + QStringLiteral(".jpg")), QString());
}

// --- clean-up ---------------------------------------------------------------

TEST_F(PictureStoreTest, CleanUpKeepsPicturesOfStudentsAndCheckpointsAndDeletesTheRest)
{
    const auto classId = addClass(QStringLiteral("5a"));
    addStudent(classId, QStringLiteral("Amsel"), QStringLiteral("student.jpg"));
    addStudent(classId, QStringLiteral("Bussard"), std::nullopt);
    // The checkpoint is taken while this student exists and the row is deleted afterwards, so only
    // the payload still names checkpoint.jpg.
    const auto gone = addStudent(classId, QStringLiteral("Specht"), QStringLiteral("checkpoint.jpg"));
    addCheckpoint(classId);
    run("DELETE FROM students WHERE id = ?1", gone);
    // A deleted class lives on only in its checkpoint.
    const auto deletedClass = addClass(QStringLiteral("6b"));
    addStudent(deletedClass, QStringLiteral("Meise"), QStringLiteral("deleted-class.jpg"));
    addCheckpoint(deletedClass);
    run("DELETE FROM school_classes WHERE id = ?1", deletedClass);

    // No row names the last three, so the clean-up deletes them, whatever their suffix and even
    // when hidden.
    placeFiles({"student.jpg", "checkpoint.jpg", "deleted-class.jpg", "orphan.jpg", "notes.txt", ".hidden"});
    ASSERT_TRUE(QDir(pictures).mkpath(QStringLiteral("sub/deeper")));
    writeFile(QDir(pictures).filePath(QStringLiteral("sub/orphan.jpg")), "inside a subdirectory");
    writeFile(dir.file("outside.jpg"), "outside");
#ifdef Q_OS_UNIX
    // A link is neither deleted nor followed: it stays in the directory, and its target outside
    // stays too.
    ASSERT_TRUE(QFile::link(dir.file("outside.jpg"), QDir(pictures).filePath(QStringLiteral("link.jpg"))));
#endif

    // The three are orphan.jpg, notes.txt and .hidden. Subdirectories are not entered, so
    // sub/orphan.jpg does not count.
    EXPECT_EQ(collect(), 3);
    QStringList expected {"checkpoint.jpg", "deleted-class.jpg", "student.jpg", "sub"};
#ifdef Q_OS_UNIX
    expected << "link.jpg";
#endif
    EXPECT_THAT(entries(pictures), testing::UnorderedElementsAreArray(expected));
    EXPECT_THAT(entries(QDir(pictures).filePath("sub")), UnorderedElementsAre("deeper", "orphan.jpg"));
    EXPECT_TRUE(QFileInfo::exists(dir.file("outside.jpg")));

    // A second run finds nothing left to delete.
    EXPECT_EQ(collect(), 0);
}

TEST_F(PictureStoreTest, APictureGoesOnlyWhenNoStudentAndNoCheckpointHoldsIt)
{
    const auto classId = addClass(QStringLiteral("5a"));
    // Two students share one file, so deleting one of them must not take the picture from the
    // other.
    const auto first = addStudent(classId, QStringLiteral("Amsel"), QStringLiteral("shared.jpg"));
    const auto second = addStudent(classId, QStringLiteral("Bussard"), QStringLiteral("shared.jpg"));
    placeFiles({"shared.jpg"});

    run("DELETE FROM students WHERE id = ?1", first);
    EXPECT_EQ(collect(), 0);
    addCheckpoint(classId); // holds the second student
    run("DELETE FROM students WHERE id = ?1", second);
    // No student row names the picture any more; the checkpoint taken just before the deletion is
    // all that holds it.
    EXPECT_EQ(collect(), 0);
    EXPECT_THAT(entries(pictures), ElementsAre("shared.jpg"));

    run("DELETE FROM checkpoints");
    // With the last reference gone, the same file that survived two clean-ups is deleted.
    EXPECT_EQ(collect(), 1);
    EXPECT_TRUE(entries(pictures).isEmpty());
}

TEST_F(PictureStoreTest, CleanUpReadsEveryCheckpointHoweverMany)
{
    // More checkpoints than are read at a time; the picture is only in one
    // near the end, and one with a format 1 payload holds another.
    const auto classId = addClass(QStringLiteral("5a"));
    const auto student = addStudent(classId, QStringLiteral("Amsel"), std::nullopt);
    // Only the checkpoint at index 41, the 42nd of 45, names late.jpg. The name is set just before
    // it is captured and cleared right after, so a clean-up that stops after its first batch would
    // delete the file.
    for (int i = 0; i < 45; ++i) {
        if (i == 41)
            run("UPDATE students SET picture = 'late.jpg' WHERE id = ?1", student);
        addCheckpoint(classId);
        if (i == 41)
            run("UPDATE students SET picture = NULL");
    }
    QString v1
        = await(database().run([classId](SqlContext& ctx) { return ClassSnapshot::capture(ctx, classId).encode(); }));
    // The replacements rely on the exact spelling of the encoded text, without spaces. If that
    // spelling changed they would do nothing, old-format.jpg would go too, and the count below
    // would be 2.
    v1.replace(QStringLiteral("\"format\":2"), QStringLiteral("\"format\":1"));
    v1.replace(QStringLiteral("\"picture\":null"), QStringLiteral("\"picture\":\"old-format.jpg\""));
    addCheckpointWithPayload(classId, v1);
    placeFiles({"late.jpg", "old-format.jpg", "orphan.jpg"});

    EXPECT_EQ(collect(), 1);
    EXPECT_THAT(entries(pictures), UnorderedElementsAre("late.jpg", "old-format.jpg"));
}

TEST_F(PictureStoreTest, WhenTheReferencesCannotBeReadNothingIsDeleted)
{
    const auto classId = addClass(QStringLiteral("5a"));
    addStudent(classId, QStringLiteral("Amsel"), QStringLiteral("student.jpg"));
    addCheckpoint(classId);
    const QString valid
        = await(database().run([classId](SqlContext& ctx) { return ClassSnapshot::capture(ctx, classId).encode(); }));
    placeFiles({"student.jpg", "orphan.jpg"});

    QString later = valid;
    later.replace(QStringLiteral("\"format\":2"), QStringLiteral("\"format\":3"));
    const struct {
        const char* what;
        QString payload;
        // Null where the wording is not fixed; then any failure will do.
        const char* message;
    } cases[] = {
        {"not JSON", QStringLiteral("{\"format\":2,"), nullptr},
        {"a later format", later, "Unknown checkpoint format 3"},
        {"no students", QStringLiteral("{\"format\":2}"), nullptr},
    };
    for (const auto& c : cases) {
        // Removes the broken row of the previous case. The sound checkpoint is of the manual kind
        // and stays, so exactly one payload is unreadable each time.
        run("DELETE FROM checkpoints WHERE kind = 'beforeDelete'");
        await(database().write([&](SqlContext& ctx) {
            CheckpointPatch bad;
            bad.classId = classId;
            bad.className = QStringLiteral("5a");
            bad.startYear = 2024;
            bad.createdAt = QDateTime::currentDateTime();
            bad.kind = CheckpointKind::beforeDelete;
            bad.payload = c.payload;
            insert(ctx, bad);
        }));
        // The text is empty when the clean-up succeeds, so an empty one means the broken payload
        // went unnoticed.
        const std::string failure = failureOf(collectUnreferencedPictures(store, db));
        EXPECT_FALSE(failure.empty()) << c.what;
        if (c.message) {
            EXPECT_EQ(failure, c.message);
        }
        // Even orphan.jpg stays, because the unreadable payload might have been the one that names
        // it.
        EXPECT_THAT(entries(pictures), UnorderedElementsAre("orphan.jpg", "student.jpg")) << c.what;
    }

    // A database that is closed already: nothing can be read, nothing goes.
    await(db->close());
    EXPECT_EQ(failureOf(collectUnreferencedPictures(store, db)), "Database is closed");
    EXPECT_THAT(entries(pictures), UnorderedElementsAre("orphan.jpg", "student.jpg"));
}

TEST_F(PictureStoreTest, WithoutAPicturesDirectoryCleanUpDeletesNothingAndCreatesNothing)
{
    // The row names a picture that has no file, which is no error for the clean-up.
    addStudent(addClass(QStringLiteral("5a")), QStringLiteral("Amsel"), QStringLiteral("student.jpg"));
    EXPECT_EQ(collect(), 0);
    EXPECT_FALSE(QFileInfo::exists(pictures));
}

TEST_F(PictureStoreTest, APictureImportedWhileACleanUpRunsIsKept)
{
    database();
    placeFiles({"orphan.jpg"});
    // Hold the database worker, so the clean-up waits before its first read.
    std::atomic<bool> release {false};
    // The flag is captured by reference, so the blocker has to finish before the test ends; it is
    // awaited below.
    QFuture<void> blocker = db->run([&release](SqlContext&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    QFuture<int> cleanup = collectUnreferencedPictures(store, db);
    // The student dialog has its own store object on the same directory.
    const QString name = await(PictureStore(pictures).import(encoded(solid(80, 60), "PNG")));
    // Shows that the import really finished while the clean-up was still waiting; otherwise the
    // test would prove nothing about the overlap.
    EXPECT_FALSE(cleanup.isFinished());
    release = true;
    await(blocker);
    // Only orphan.jpg goes. No row names the new picture, and it came in through another store
    // object, so its protection cannot depend on the object the clean-up was given.
    EXPECT_EQ(await(cleanup), 1);
    EXPECT_THAT(entries(pictures), ElementsAre(name));

    // Not saved to a student yet, it also survives later clean-ups of this run.
    EXPECT_EQ(collect(), 0);
    EXPECT_THAT(entries(pictures), ElementsAre(name));
}

TEST_F(PictureStoreTest, CleanUpKeepsTheTemporaryFileOfAnImportAndProtectsOnlyItsOwnDirectory)
{
    const QString name = import(encoded(solid(90, 90), "PNG"));
    placeFiles({"orphan.jpg"});
    // Temporary files of a write in progress are named after the picture.
    const QString temporary = name + QStringLiteral(".aB3dE9");
    // Shaped like a temporary file, but no picture of that name was imported in this run, so it
    // counts as a leftover.
    const QString otherTemporary = QString(64, QLatin1Char('e')) + QStringLiteral(".jpg.aB3dE9");
    writeFile(QDir(pictures).filePath(temporary), "partial");
    writeFile(QDir(pictures).filePath(otherTemporary), "partial");
    // A file is not protected just because its name is the beginning of an imported one.
    writeFile(QDir(pictures).filePath(name.left(20) + QStringLiteral(".jpg")), "prefix of an imported name");

    // The orphan, the leftover temporary file and the shortened name go; the imported picture and
    // its own temporary file stay.
    EXPECT_EQ(collect(), 3);
    EXPECT_THAT(entries(pictures), UnorderedElementsAre(name, temporary));

    // The same file in another data directory is not protected there.
    TempDir other;
    const QString otherPictures = other.file("pictures");
    ASSERT_TRUE(QDir().mkpath(otherPictures));
    ASSERT_TRUE(QFile::copy(store.file(name), QDir(otherPictures).filePath(name)));
    // The copy has the same name and bytes, so the protection has to take the directory into
    // account as well.
    EXPECT_EQ(await(collectUnreferencedPictures(PictureStore(otherPictures), db)), 1);
    EXPECT_TRUE(entries(otherPictures).isEmpty());
}

TEST_F(PictureStoreTest, TheSessionCleansUpAfterOpening)
{
    // An existing database: after one the open creates, the pictures would
    // belong to data that is not there, and stay.
    placeFiles({"orphan.jpg"});
    makePlainDatabase(AppPaths {dir.path()}.databaseFile());
    DatabaseSession session(AppPaths {dir.path()});
    // Set before start, so that the hook is in place when the database opens.
    session.setAfterOpen(startPictureCleanup);
    session.start();
    // Opening goes on in the background after start() returns. Without an open database the rest
    // makes no sense, hence the fatal assertion.
    ASSERT_TRUE(waitUntil([&] { return session.database() != nullptr; }));
    // The clean-up also runs in the background, so the test waits for its effect instead of
    // looking once.
    EXPECT_TRUE(waitUntil([&] { return entries(pictures).isEmpty(); }));
    // Closed explicitly while the temporary directory still exists.
    await(session.close());
}
