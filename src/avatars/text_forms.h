// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kladdora::avatars {

// Number text by the ECMAScript Number-to-String rules: "0" for both zeros,
// "NaN", "Infinity", "-Infinity", whole numbers below 10^21 as plain digits
// ("400"), everything else as its shortest round-trip decimal text ("0.1",
// "1e+21", "5e-7").
QString ecmaNumberText(double value);

// Compares two texts by their UTF-16 code units: at the first difference the
// smaller unit sorts first, and a prefix sorts before the longer text. The
// result does not depend on the platform's locale or collation.
int compareCodeUnits(QStringView a, QStringView b);

inline bool lessByCodeUnits(QStringView a, QStringView b)
{
    return compareCodeUnits(a, b) < 0;
}

} // namespace kladdora::avatars
