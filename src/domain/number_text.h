// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kladdora {

// Number texts shown to and typed by users: a decimal comma, never exponent
// notation. Nothing here throws; readers answer std::nullopt for any text they
// do not accept.

// A weight: an integral value as an integer ("2", "20"), any other value in the
// shortest decimal form that reads back to the same double, with a comma
// ("1,5", "0,25", "12,5", "0,1"). Negative zero is written "0". Infinity and
// not-a-number (which no accepted input produces) come out as "inf", "-inf"
// and "nan".
QString formatWeight(double x);

// Points use the same text form as weights.
inline QString formatPoints(double x)
{
    return formatWeight(x);
}

// Trims the text, replaces every "," by "." and reads a decimal number;
// accepted only when finite and greater than 0. "1,5" gives 1.5.
std::optional<double> parseWeight(QStringView text);

// An average with exactly `decimals` digits after the decimal comma, or "–"
// (en dash) for none. Rounds the exact value of the double to the nearest such
// number, and of two equally near ones takes the larger: 1.25 with 1 decimal
// is "1,3", 2.345 (really 2.34499…) is "2,3", 2.0 with 2 decimals is "2,00".
// A negative `decimals` counts as 0.
QString formatAverage(std::optional<double> average, int decimals);

// A share (0.25 for a quarter) as a whole percentage, halves away from zero,
// followed by a space and "%": 0.25 gives "25 %", 0.125 gives "13 %".
QString formatShare(double share);

// The reader behind the number parsers: trims the text, replaces every "," by
// "." and reads a decimal number: an optional sign, digits with at most one
// point, and an optional exponent ("1e3"). Nothing else is accepted (no
// "inf", "nan", hexadecimal or non-ASCII digits); a value too large or too
// small for a double gives nullopt. The result may be negative or zero; the
// callers apply their own ranges.
std::optional<double> readDecimal(QStringView text);

} // namespace kladdora
