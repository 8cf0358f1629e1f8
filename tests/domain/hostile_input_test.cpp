// SPDX-License-Identifier: GPL-3.0-or-later
// No reader of typed text may raise, whatever it is given: every text below
// goes through all four parsers and must come back as "not accepted".

#include "domain/distribution.h"
#include "domain/grade.h"
#include "domain/number_text.h"
#include "printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace kladdora {
namespace {

// Feeds awkward texts to the readers for grades, weights, percentages and points. A fixed table
// supplies named cases, and a parameterized test passes each text to all four readers, expecting
// an empty result with one exception for points. A second test builds short random texts, where
// acceptance is allowed but the accepted value must satisfy the limits of its reader. In both, an
// exception ends the running test at once.
struct HostileCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    const char* name;
    QString text;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Showing
// only the name keeps texts of 5000 characters, NULs and lone surrogates out of the test output.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

QString withNul(const char16_t* before, const char16_t* after)
{
    // fromUtf16 without a length stops at the first NUL, so the character has to be joined in
    // separately. withNul(u"1,", u"5") gives four characters: "1", ",", NUL and "5".
    return QString::fromUtf16(before) + QChar(u'\0') + QString::fromUtf16(after);
}

std::vector<HostileCase> hostileTexts()
{
    // A new row must be refused by all four readers. Something like "1" does not belong here, as
    // it is a valid grade and a valid weight; "0" is the single row with an exception in the test
    // below.
    return {
        {"Empty", QString()},
        {"EmptyNotNull", QStringLiteral("")},
        {"Blank", QStringLiteral(" ")},
        {"BlanksOnly", QStringLiteral(" \t\r\n \u00a0\u2003")},
        {"Plus", QStringLiteral("+")},
        {"Minus", QStringLiteral("-")},
        {"EnDash", QString::fromUtf16(u"\u2013")},
        {"PlusMinus", QStringLiteral("+-")},
        {"MinusPlus", QStringLiteral("-+")},
        {"DoubleMinus", QStringLiteral("--1")},
        {"DoublePlus", QStringLiteral("++1")},
        {"Nan", QStringLiteral("nan")},
        {"NanUpper", QStringLiteral("NaN")},
        {"NanPayload", QStringLiteral("nan(123)")},
        {"Inf", QStringLiteral("inf")},
        {"MinusInf", QStringLiteral("-inf")},
        {"Infinity", QStringLiteral("Infinity")},
        {"Overflow", QStringLiteral("1e400")},
        {"NegativeOverflow", QStringLiteral("-1e400")},
        {"Underflow", QStringLiteral("1e-400")},
        {"Hex", QStringLiteral("0x10")},
        {"HexUpper", QStringLiteral("0X1A")},
        {"HexFloat", QStringLiteral("0x1p3")},
        {"Binary", QStringLiteral("0b1")},
        {"Separators", QStringLiteral("1_000")},
        {"ThousandsPoint", QStringLiteral("1.000,5")},
        {"TwoPoints", QStringLiteral("1..5")},
        {"TwoCommas", QStringLiteral("1,,5")},
        {"InnerBlank", QStringLiteral("1 5")},
        {"CommaAlone", QStringLiteral(",")},
        {"PointAlone", QStringLiteral(".")},
        {"PercentAlone", QStringLiteral("%")},
        {"ExponentAlone", QStringLiteral("e")},
        {"ExponentWithoutDigits", QStringLiteral("1e")},
        {"ExponentFirst", QStringLiteral("e1")},
        {"SignBetweenDigits", QStringLiteral("1-5")},
        {"LongDigitRun", QString(5000, QLatin1Char('9'))},
        {"LongFraction", QStringLiteral("0,") + QString(5000, QLatin1Char('0')) + QStringLiteral("1")},
        {"LongExponent", QStringLiteral("1e") + QString(400, QLatin1Char('9'))},
        {"ArabicIndicDigits", QString::fromUtf16(u"\u0661\u0662")},
        {"ArabicIndicDecimal", QString::fromUtf16(u"\u0661\u066b\u0665")},
        {"ExtendedArabicIndic", QString::fromUtf16(u"\u06f3")},
        {"DevanagariDigit", QString::fromUtf16(u"\u0968")},
        {"FullwidthDigits", QString::fromUtf16(u"\uff11\uff12")},
        {"Superscript", QString::fromUtf16(u"\u00b2")},
        {"VulgarFraction", QString::fromUtf16(u"\u00bd")},
        {"MathMinus", QString::fromUtf16(u"\u22121")},
        {"Nul", withNul(u"", u"")},
        {"DigitThenNul", withNul(u"1", u"")},
        {"NulThenDigit", withNul(u"", u"1")},
        {"NulInside", withNul(u"1,", u"5")},
        {"LoneSurrogate", QString(QChar(0xd800))},
        {"Letters", QStringLiteral("abc")},
        {"Emoji", QString::fromUtf16(u"\U0001F600")},
        {"Zero", QStringLiteral("0")},
        {"TwoNumbers", QStringLiteral("7 7")},
    };
}

class HostileInputTest : public testing::TestWithParam<HostileCase> { };

TEST_P(HostileInputTest, EveryParserRefusesWithoutRaising)
{
    const QString& text = GetParam().text;
    // Declared ahead of the macros because each ASSERT_NO_THROW runs its statement in an inner
    // block, where a new variable would be lost.
    std::optional<Grade> grade;
    std::optional<double> weight, percent, points;
    // These have to be assertions rather than expectations: after an exception the optional would
    // still be empty, and the comparisons below would pass as though the text had been refused.
    ASSERT_NO_THROW(grade = Grade::tryParse(text));
    ASSERT_NO_THROW(weight = parseWeight(text));
    ASSERT_NO_THROW(percent = parsePercent(text));
    ASSERT_NO_THROW(points = parsePoints(text));
    EXPECT_EQ(grade, std::nullopt);
    EXPECT_EQ(weight, std::nullopt);
    EXPECT_EQ(percent, std::nullopt);
    // "0" is valid points; nothing else in the table is.
    EXPECT_EQ(points, text == QStringLiteral("0") ? std::optional<double>(0.0) : std::nullopt);
}

// The lambda replaces the default numeric suffixes, so a failure reports a name such as "HexFloat"
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Texts, HostileInputTest, testing::ValuesIn(hostileTexts()),
    [](const auto& info) { return std::string(info.param.name); });

// Short random texts over an alphabet of the characters that matter: nothing
// raises, and whatever is accepted lies in the reader's range.
TEST(HostileInput, RandomTextsStayInRange)
{
    // NUL and the lone surrogate are appended as single characters, NUL because it would end the
    // literal for fromUtf16. The letters let the generator form "nan", exponents and hexadecimal
    // prefixes.
    const QString alphabet
        = QString::fromUtf16(u"0123456789+-\u2013,.eE% \t\u00a0x\u0662\uff12na") + QChar(u'\0') + QChar(0xd800);
    // The fixed seed yields the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20240917);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive: lengths run from 0 to 8, and the empty text takes part.
        const int length = random.bounded(9);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(static_cast<int>(alphabet.size()))];

        std::optional<Grade> grade;
        std::optional<double> weight, percent, points;
        ASSERT_NO_THROW(grade = Grade::tryParse(text));
        ASSERT_NO_THROW(weight = parseWeight(text));
        ASSERT_NO_THROW(percent = parsePercent(text));
        ASSERT_NO_THROW(points = parsePoints(text));
        if (grade) {
            EXPECT_TRUE(Grade::isValid(grade->value(), grade->tendency()));
        }
        // Most random texts are refused, which is fine here; only accepted values are checked. A
        // weight must be finite and above zero.
        if (weight) {
            EXPECT_TRUE(std::isfinite(*weight) && *weight > 0) << *weight;
        }
        if (percent) {
            // The result is a share of one, not a number up to 100, and zero is excluded.
            EXPECT_TRUE(*percent > 0 && *percent <= 1) << *percent;
        }
        if (points) {
            // Points differ from weights in allowing zero, but they must also fall on a half step.
            EXPECT_TRUE(std::isfinite(*points) && *points >= 0 && isHalfStep(*points)) << *points;
        }
    }
}

} // namespace
} // namespace kladdora
