// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/text_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kladdora::avatars {

// Writes doubles as text and orders strings, both without regard to locale. Zero, non-finite and
// negative values are dealt with first, the last by one recursive call, so the digit code sees
// only positive finite numbers. It takes the shortest digits and the exponent from std::to_chars
// and lays them out according to where the decimal point falls.
QString ecmaNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value == 0)
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value < 0)
        return QLatin1Char('-') + ecmaNumberText(-value);

    // The shortest digits that read back as the same double, and the
    // position n of the decimal point relative to them.
    char buffer[64];
    // The result needs no error check: at most 17 digits, a point and an exponent fit easily into
    // 64 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (scientific[i] != '.')
            digits += scientific[i];
    }
    const int exponent = std::atoi(scientific.c_str() + ePos + 1);
    const int k = static_cast<int>(digits.size());
    // For 12.5 the scientific text is "1.25e+01": digits "125", k = 3, exponent 1, so n = 2 and
    // the point goes after "12".
    const int n = exponent + 1;

    std::string text;
    if (k <= n && n <= 21) {
        text = digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, static_cast<std::size_t>(n)) + '.' + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.001 has digits "1" and n = -2, so two zeros follow the point.
        text = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        const int e = n - 1;
        text = digits.substr(0, 1);
        if (k > 1)
            text += '.' + digits.substr(1);
        text += 'e';
        text += e < 0 ? '-' : '+';
        // Going through the integer drops the padding of to_chars: "1e-07" becomes "1e-7".
        text += std::to_string(std::abs(e));
    }
    return QString::fromLatin1(text);
}

int compareCodeUnits(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < common; ++i) {
        // Surrogates compare as plain units, so a character beyond U+FFFF sorts before U+FF01.
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace kladdora::avatars
