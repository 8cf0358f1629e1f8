// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace kladdora {

namespace {

// Room for the longest shortest-fixed form of a double (about 330 characters
// for the smallest subnormal, 309 digits for the largest value).
constexpr std::size_t kShortestBufferSize = 400;

QString withDecimalComma(const char* first, const char* last)
{
    QString text = QString::fromLatin1(first, last - first);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Adds one unit in the last place to a string of ASCII digits; returns false
// when the carry runs out of the front ("99" → "00", false).
bool incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

} // namespace

QString formatWeight(double x)
{
    if (x == 0)
        x = 0.0; // no "-0"
    std::array<char, kShortestBufferSize> buffer;
    // The fixed format without a precision is the shortest text that reads
    // back to `x`, never in exponent notation, and without a fraction for
    // integral values.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    if (ec != std::errc())
        return QString();
    return withDecimalComma(buffer.data(), end);
}

std::optional<double> parseWeight(QStringView text)
{
    const auto value = readDecimal(text);
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return std::nullopt;
    return value;
}

QString formatAverage(std::optional<double> average, int decimals)
{
    if (!average)
        return QStringLiteral("\u2013");
    const double x = *average;
    decimals = std::max(decimals, 0);
    if (!std::isfinite(x))
        return formatWeight(x);

    // Write the exact value of the double: x = m × 2^(e − 53) with an integer m,
    // so 53 − e fraction digits are always enough.
    int exponent = 0;
    std::frexp(x, &exponent);
    const int exactDigits = std::max(0, 53 - exponent);
    const int precision = std::max(decimals + 1, exactDigits);
    std::string buffer(static_cast<std::size_t>(precision) + 330, '\0');
    const auto [end, ec]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, precision);
    if (ec != std::errc())
        return QString();
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));

    const bool negative = buffer.front() == '-';
    const std::size_t point = buffer.find('.');
    std::string integral = buffer.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
    const std::string fraction = buffer.substr(point + 1);

    // Digits kept (integral part and `decimals` fraction digits) and the rest.
    std::string kept = integral + fraction.substr(0, static_cast<std::size_t>(decimals));
    const char first = fraction[static_cast<std::size_t>(decimals)];
    const bool restIsZero
        = fraction.find_first_not_of('0', static_cast<std::size_t>(decimals) + 1) == std::string::npos;
    bool roundUpMagnitude = false;
    if (first > '5' || (first == '5' && !restIsZero))
        roundUpMagnitude = true;
    else if (first == '5')
        roundUpMagnitude = !negative; // a tie goes to the larger number
    if (roundUpMagnitude && !incrementDigits(kept))
        kept.insert(kept.begin(), '1');

    const std::size_t integralLength = kept.size() - static_cast<std::size_t>(decimals);
    QString text;
    if (negative && kept.find_first_not_of('0') != std::string::npos)
        text += QLatin1Char('-');
    text += QString::fromLatin1(kept.data(), static_cast<qsizetype>(integralLength));
    if (decimals > 0) {
        text += QLatin1Char(',');
        text += QString::fromLatin1(kept.data() + integralLength, decimals);
    }
    return text;
}

QString formatShare(double share)
{
    return formatWeight(std::round(share * 100)) + QStringLiteral(" %");
}

std::optional<double> readDecimal(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(trimmed.size()));
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' || u == u'+' || u == u'-')
            ascii.push_back(static_cast<char>(u));
        else if (u == u',')
            ascii.push_back('.');
        else
            return std::nullopt;
    }

    // std::from_chars takes a leading "-" but no "+".
    const char* first = ascii.data();
    const char* const last = ascii.data() + ascii.size();
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-')
            return std::nullopt;
    }

    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value + 0.0; // -0 reads as 0
}

} // namespace kladdora
