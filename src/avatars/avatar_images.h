// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace kladdora::avatars {

// The generated avatar of a student as pixels, for the student picture
// widget: the avatar of `seed` (of "student" when the seed is empty) drawn
// square at `pixelSize` device pixels. Images are kept per (seed, size) in a
// process-wide cache bounded by memory, so lists of students draw from
// memory. Thread-safe. A null image when the seed cannot be drawn (a seed
// over 1024 characters) or the size is not between 1 and 4096.
QImage studentAvatarImage(const QString& seed, int pixelSize);

// The image `studentAvatarImage` would answer if it is cached already, else
// a null image; never renders.
QImage cachedStudentAvatarImage(const QString& seed, int pixelSize);

// Drops every cached image (the SVG texts stay cached).
void clearStudentAvatarImages();

} // namespace kladdora::avatars
