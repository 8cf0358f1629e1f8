// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program icon (an SVG) into the files desktops want:
//
//   icon_files ICON.svg OUTDIR
//
// writes OUTDIR/hicolor/<n>x<n>/apps/net.vostrel.Kladdora.png for the sizes
// 16 … 256, OUTDIR/hicolor/scalable/apps/net.vostrel.Kladdora.svg, and
// OUTDIR/kladdora.ico: a Windows icon holding eight of the sizes as PNG
// images, which every Windows since Vista reads.

#include "avatars/svg_rasterizer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {

const QString kAppId = QStringLiteral("net.vostrel.Kladdora");
constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The order matters: ico() appends the images in this order and later looks up each size by the
// same index.
constexpr int kIcoSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

// Creates missing parent folders, then replaces the file's content. The result of mkpath is not
// checked because open fails if the folder is absent. The flush brings errors from buffered writes
// into the returned value.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Renders the SVG afresh at the wanted size instead of scaling a bitmap, and encodes it in memory.
// An empty array means that rendering or encoding failed.
QByteArray png(const QByteArray& svg, int size)
{
    const QImage image = kladdora::avatars::svg_rasterizer::render(svg, QSize(size, size));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// ICONDIR, one ICONDIRENTRY per image, then the PNG images.
QByteArray ico(const QByteArray& svg)
{
    QList<QByteArray> images;
    for (int size : kIcoSizes)
        images.append(png(svg, size));
    QByteArray out;
    // The icon format stores its numbers little-endian, so both helpers convert first and then
    // append the raw bytes, whatever the byte order of the build machine.
    const auto put16 = [&out](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 2);
    };
    const auto put32 = [&out](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    put16(0); // reserved
    put16(1); // icon
    put16(quint16(images.size()));
    // Image data starts behind the 6-byte header and the 16-byte entries; with eight images that
    // is 6 + 128 = 134.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = kIcoSizes[i];
        out.append(char(size >= 256 ? 0 : size)); // 0 means 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0));
        put16(1); // colour planes
        put16(32); // bits per pixel
        put32(quint32(images.at(i).size()));
        put32(offset);
        // If the first PNG has 300 bytes, the second entry points to 134 + 300 = 434.
        offset += quint32(images.at(i).size());
    }
    // Must follow the order of the entries, with nothing in between, or the offsets written above
    // no longer match.
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

} // namespace

// Reads the SVG once and makes every output from those bytes: first the PNG files, then the
// scalable copy and the icon. The first failure ends the run with status 1, and files written
// before it stay in place.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_files ICON.svg OUTDIR\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "icon_files: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray svg = source.readAll();
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int size : kPngSizes) {
        const QByteArray image = png(svg, size);
        // The first arg() fills both places of %1, so size 16 gives the folder 16x16; the second
        // fills %2.
        const QString path = out.filePath(QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        if (image.isEmpty() || !writeFile(path, image)) {
            std::fprintf(stderr, "icon_files: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString scalable = out.filePath(QStringLiteral("hicolor/scalable/apps/%1.svg").arg(kAppId));
    const QByteArray icon = ico(svg);
    // The SVG is copied byte for byte. If that fails, the short-circuit leaves the icon file
    // unwritten.
    if (!writeFile(scalable, svg) || icon.isEmpty() || !writeFile(out.filePath(QStringLiteral("kladdora.ico")), icon)) {
        std::fprintf(stderr, "icon_files: cannot write the icon files\n");
        return 1;
    }
    return 0;
}
