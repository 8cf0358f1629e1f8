// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a contact sheet of generated student avatars: 48 fixed seeds
// ("seed-0" … "seed-47") at 96 pixels, each with its seed below.
//
//   avatar_sheet out.png

#include "avatars/avatar_images.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

// Draws the generated avatars into one grid image, row by row, with each seed as the caption, and
// saves that image as a PNG only when the grid is complete. An avatar that can't be drawn ends the
// run with status 1 before the output is touched; a wrong argument count gives 2.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    // A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: avatar_sheet out.png\n");
        return 2;
    }

    constexpr int kCount = 48;
    constexpr int kColumns = 8;
    constexpr int kAvatar = 96;
    constexpr int kGap = 16;
    constexpr int kCaption = 22;
    // Rounds up so that a partly filled last row still gets its space: 48 gives (48 + 7) / 8 = 6,
    // and 49 would give 7.
    constexpr int kRows = (kCount + kColumns - 1) / kColumns;
    const int cellWidth = kAvatar + kGap;
    const int cellHeight = kAvatar + kCaption + kGap;

    // Each cell holds its own right and bottom gap; the extra kGap is the left and top margin.
    // That makes 8 * 112 + 16 = 912 by 6 * 134 + 16 = 820 pixels.
    QImage sheet(kColumns * cellWidth + kGap, kRows * cellHeight + kGap, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xF4, 0xF4, 0xF5));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(0x71, 0x71, 0x7A));

    for (int i = 0; i < kCount; ++i) {
        const QString seed = QStringLiteral("seed-%1").arg(i);
        const QImage avatar = kladdora::avatars::studentAvatarImage(seed, kAvatar);
        if (avatar.isNull()) {
            std::fprintf(stderr, "could not draw %s\n", qPrintable(seed));
            return 1;
        }
        // For i = 10 this is column 2, row 1: x = 16 + 224 = 240 and y = 16 + 134 = 150.
        const int x = kGap + (i % kColumns) * cellWidth;
        const int y = kGap + (i / kColumns) * cellHeight;
        painter.drawImage(x, y, avatar);
        painter.drawText(QRect(x - kGap / 2, y + kAvatar + 2, kAvatar + kGap, kCaption), Qt::AlignCenter, seed);
    }
    painter.end();

    if (!sheet.save(arguments.at(1), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
