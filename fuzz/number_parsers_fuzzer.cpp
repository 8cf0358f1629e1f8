// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of what teachers type: grades, points, percentages, weights
// and the decimal reader below them. The first byte picks the reader (low
// three bits) and whether the rest is UTF-8 or raw UTF-16 (bit 3), so that
// any QChar, unpaired surrogates included, can reach the readers. What a
// reader accepts lies in its range and survives being written out and read
// again; formatAverage (fed a double and a number of decimals) writes a
// number that reads back within half a unit of its last digit.
#include "domain/distribution.h"
#include "domain/grade.h"
#include "domain/number_text.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstring>

using namespace kladdora;

namespace {

QString textOf(const std::uint8_t* data, std::size_t size, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(fuzz::bytesOf(data, size));
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    return text;
}

void average(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return;
    double x = 0;
    std::memcpy(&x, data, sizeof x);
    const int decimals = data[8] % 8;
    const QString text = formatAverage(x, decimals);
    if (!std::isfinite(x))
        return;
    const auto read = readDecimal(text);
    FUZZ_CHECK(read.has_value());
    const double unit = std::pow(10.0, -decimals);
    FUZZ_CHECK(std::fabs(*read - x) <= unit / 2 + std::fabs(x) * 1e-15);
    FUZZ_CHECK(text.indexOf(QLatin1Char(',')) == (decimals == 0 ? -1 : text.size() - decimals - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] & 7;
    if (reader == 5) {
        average(data + 1, size - 1);
        return 0;
    }
    const QString text = textOf(data + 1, size - 1, data[0] & 8);
    switch (reader) {
    case 0:
        if (const auto weight = parseWeight(text)) {
            FUZZ_CHECK(std::isfinite(*weight) && *weight > 0);
            FUZZ_CHECK(parseWeight(formatWeight(*weight)) == weight);
        }
        break;
    case 1:
        if (const auto points = parsePoints(text)) {
            FUZZ_CHECK(std::isfinite(*points) && *points >= 0 && isHalfStep(*points));
            FUZZ_CHECK(parsePoints(formatPoints(*points)) == points);
        }
        break;
    case 2:
        if (const auto share = parsePercent(text)) {
            FUZZ_CHECK(*share > 0 && *share <= 1);
            QString number = text;
            number.remove(QLatin1Char('%'));
            FUZZ_CHECK(readDecimal(number).value() / 100 == *share);
        }
        break;
    case 3:
        if (const auto grade = Grade::tryParse(text)) {
            FUZZ_CHECK(Grade::isValid(grade->value(), grade->tendency()));
            FUZZ_CHECK(Grade::tryParse(grade->text()) == grade);
            FUZZ_CHECK(Grade::all().contains(*grade));
        }
        break;
    default:
        if (const auto value = readDecimal(text)) {
            FUZZ_CHECK(std::isfinite(*value));
            FUZZ_CHECK(!std::signbit(*value) || *value < 0); // never "-0"
            FUZZ_CHECK(readDecimal(formatWeight(*value)) == value);
        }
        break;
    }
    return 0;
}
