// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace kladdora::avatars {

// Draws SVG text into pixels with librsvg and cairo.
namespace svg_rasterizer {

// The largest edge length rendered, in pixels.
inline constexpr int kMaxEdge = 4096;

// The document scaled (aspect ratio kept, centred) into an image of the given
// size, format ARGB32_Premultiplied, transparent where the document draws
// nothing. A null image for an empty or oversized size or an SVG that
// librsvg cannot read.
QImage render(const QByteArray& svgUtf8, QSize size);
QImage render(const QString& svg, QSize size);

} // namespace svg_rasterizer
} // namespace kladdora::avatars
