// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kladdora::avatars {

// A number as written into SVG: rounded to at most five decimals (halves
// up), without trailing zeros and without "-" for a value that rounds to
// zero: 12.5, 0.33333, 0, 50. "NaN", "Infinity", "-Infinity" for
// non-finite values.
QString svgNumberText(double value);

// Escapes & ' " < > for attribute values and text content.
QString xmlEscape(const QString& text);

} // namespace kladdora::avatars
