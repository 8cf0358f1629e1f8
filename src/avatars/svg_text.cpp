// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/svg_text.h"

#include "avatars/prng.h"
#include "avatars/text_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kladdora::avatars {

// Turns numbers and text into the forms an SVG document can hold. A finite number is scaled to
// whole hundred-thousandths, then split with integer arithmetic, so no binary rounding noise
// reaches the digits; magnitudes too large for that go through ecmaNumberText. Escaping works on
// single UTF-16 units and leaves everything but the five special characters unchanged.
QString svgNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    const double rounded = roundHalfUp(value * 100000);
    // The sign comes from the rounded value: -0.000001 scales to -0.1, rounds to zero and is
    // written as "0".
    const bool negative = rounded < 0;
    const double magnitude = std::fabs(rounded);
    // Beyond 2^53 a double holds no fraction anyway; write it as it is.
    if (magnitude >= 9007199254740992.0)
        return ecmaNumberText(rounded / 100000);

    const auto units = static_cast<std::int64_t>(magnitude);
    QString text;
    if (negative)
        text += QLatin1Char('-');
    text += QString::number(units / 100000);
    const auto fraction = units % 100000;
    if (fraction != 0) {
        // The padding keeps zeros right after the point: 1.05 gives units 105000 and fraction
        // 5000, padded to "05000" and trimmed to "05". The trimming stops because a nonzero
        // fraction has a nonzero digit.
        QString digits = QString::number(fraction).rightJustified(5, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

QString xmlEscape(const QString& text)
{
    const auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == '&' || u == '\'' || u == '"' || u == '<' || u == '>';
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace kladdora::avatars
