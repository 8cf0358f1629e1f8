// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/grade.h"
#include "domain/grading_enums.h"
#include "printers.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace kladdora {
namespace {

// --- numeric value ---------------------------------------------------------

struct NumericCase {
    int value;
    Tendency tendency;
    // Written as a literal, so that the table stays independent of the formula the test
    // recomputes.
    double numeric;
};

class GradeNumericTest : public testing::TestWithParam<NumericCase> { };

TEST_P(GradeNumericTest, IsValuePlusOffsetTimesPointThreeThree)
{
    const NumericCase& c = GetParam();
    const Grade grade(c.value, c.tendency);
    // The literal and the computed value may differ in the last bits, since 0.33 has no exact
    // double, so this check allows a few units in the last place. The one below repeats the
    // arithmetic and demands the identical double: for "2+" that is 2 + (-1) * 0.33, about 1.67.
    EXPECT_DOUBLE_EQ(grade.numeric(), c.numeric);
    // The factor is 0.33 exactly, computed the same way in double precision.
    EXPECT_EQ(grade.numeric(), c.value + tendencyOffset(c.tendency) * 0.33);
}

// Values 1 to 5 appear with three tendencies each and 6 with none, giving 5 * 3 + 1 = 16 cases.
INSTANTIATE_TEST_SUITE_P(AllSixteen, GradeNumericTest,
    testing::Values(NumericCase {1, Tendency::plus, 0.67}, NumericCase {1, Tendency::none, 1.0},
        NumericCase {1, Tendency::minus, 1.33}, NumericCase {2, Tendency::plus, 1.67},
        NumericCase {2, Tendency::none, 2.0}, NumericCase {2, Tendency::minus, 2.33},
        NumericCase {3, Tendency::plus, 2.67}, NumericCase {3, Tendency::none, 3.0},
        NumericCase {3, Tendency::minus, 3.33}, NumericCase {4, Tendency::plus, 3.67},
        NumericCase {4, Tendency::none, 4.0}, NumericCase {4, Tendency::minus, 4.33},
        NumericCase {5, Tendency::plus, 4.67}, NumericCase {5, Tendency::none, 5.0},
        NumericCase {5, Tendency::minus, 5.33}, NumericCase {6, Tendency::none, 6.0}));

TEST(Grade, AllListsTheSixteenGradesBestFirst)
{
    const QList<Grade> all = Grade::all();
    // A wrong size has to end the test here, because front() and back() must not be called on an
    // empty list.
    ASSERT_EQ(all.size(), 16);
    EXPECT_EQ(all.front(), g("1+"));
    EXPECT_EQ(all.back(), g("6"));
    // Strictly rising neighbours are enough to prove the whole list sorted and free of duplicates.
    // Comparing both the grades and their numbers ties the operator to numeric(): "1-" is 1.33 and
    // "2+" is 1.67, so the tendencies of one value never reach into the next.
    for (qsizetype i = 1; i < all.size(); ++i) {
        EXPECT_LT(all[i - 1], all[i]) << i;
        EXPECT_LT(all[i - 1].numeric(), all[i].numeric()) << i;
    }
}

// --- construction ----------------------------------------------------------

TEST(Grade, ConstructorRejectsWhatIsNoGrade)
{
    // Without a second argument the tendency is none, so these two fail on the value alone, just
    // below and just above the range 1 to 6.
    EXPECT_THROW(Grade(0), std::invalid_argument);
    EXPECT_THROW(Grade(7), std::invalid_argument);
    EXPECT_THROW(Grade(-1, Tendency::plus), std::invalid_argument);
    // Both parts are legal by themselves; it is the combination that is refused, as 6 takes no
    // tendency.
    EXPECT_THROW(Grade(6, Tendency::plus), std::invalid_argument);
    EXPECT_THROW(Grade(6, Tendency::minus), std::invalid_argument);
    // The value 3 is fine, so the exception must come from the tendency. A cast can put a number
    // into the enumeration that belongs to none of its enumerators, and the constructor has to
    // catch that too.
    EXPECT_THROW(Grade(3, static_cast<Tendency>(2)), std::invalid_argument);
    EXPECT_NO_THROW(Grade(6, Tendency::none));
    EXPECT_NO_THROW(Grade(1, Tendency::plus));
    // isValid answers for the same limits without raising, so a caller can ask before
    // constructing.
    EXPECT_FALSE(Grade::isValid(6, Tendency::minus));
    EXPECT_TRUE(Grade::isValid(5, Tendency::minus));
}

// --- ordering, equality, hash -----------------------------------------------

TEST(Grade, SortsByNumericValue)
{
    // The digits alone could not settle this order: 1.67, 2, 2.33 and 3 are the numbers that do.
    std::vector<Grade> grades {g("3"), g("2-"), g("2+"), g("2")};
    std::sort(grades.begin(), grades.end());
    EXPECT_EQ(grades, (std::vector<Grade> {g("2+"), g("2"), g("2-"), g("3")}));
}

TEST(Grade, CompareToAnswersMinusOneZeroOne)
{
    // The result is compared with exactly -1, 0 and 1, so returning some other negative or
    // positive number would fail here.
    EXPECT_EQ(g("2+").compareTo(g("2")), -1);
    EXPECT_EQ(g("2").compareTo(g("2")), 0);
    // Neighbouring values meet closely at this point, 3.33 against 3.67, and the lower number
    // still counts as less.
    EXPECT_EQ(g("3-").compareTo(g("4+")), -1);
    EXPECT_EQ(g("6").compareTo(g("5-")), 1);
}

TEST(Grade, EqualityAndHashUseValueAndTendency)
{
    EXPECT_EQ(Grade(2, Tendency::plus), g("2+"));
    EXPECT_NE(Grade(2, Tendency::plus), Grade(2));
    EXPECT_NE(Grade(2), Grade(3));
    // Equal grades must hash alike however they were made, one parsed and one constructed here, or
    // hashed containers would miss them.
    EXPECT_EQ(qHash(g("4-")), qHash(Grade(4, Tendency::minus)));

    // The two containers use separate hash hooks, qHash for QSet and std::hash for
    // std::unordered_set, so both need exercising.
    QSet<Grade> qtSet;
    std::unordered_set<Grade> stdSet;
    for (const Grade& grade : Grade::all()) {
        qtSet.insert(grade);
        // The second insert must find the first one and change nothing; the final size of 16 shows
        // this, and also that no two different grades are merged.
        qtSet.insert(grade);
        stdSet.insert(grade);
    }
    EXPECT_EQ(qtSet.size(), 16);
    EXPECT_EQ(stdSet.size(), 16u);
}

// --- text form ---------------------------------------------------------------

TEST(Grade, TextIsDigitAndTendencySymbol)
{
    EXPECT_EQ(Grade(2, Tendency::plus).text(), QStringLiteral("2+"));
    EXPECT_EQ(Grade(3).text(), QStringLiteral("3"));
    EXPECT_EQ(Grade(4, Tendency::minus).text(), QStringLiteral("4-"));
    EXPECT_EQ(Grade(6).text(), QStringLiteral("6"));
}

TEST(Grade, TextReadsBackToTheSameGrade)
{
    // Covers the complete set of grades, so any change to text() that tryParse cannot read is
    // caught here.
    for (const Grade& grade : Grade::all())
        EXPECT_EQ(Grade::tryParse(grade.text()), grade) << grade.text().toStdString();
}

// --- tryParse ------------------------------------------------------------------

struct ParseCase {
    // Ends at the first NUL, because fromUtf16 is called without a length; a text containing NUL
    // cannot be expressed in this table.
    const char16_t* text;
    std::optional<Grade> expected;
};

class GradeParseTest : public testing::TestWithParam<ParseCase> { };

TEST_P(GradeParseTest, ReadsTypedText)
{
    const ParseCase& c = GetParam();
    // Comparing optionals checks acceptance and value together: an empty one equals only another
    // empty one.
    EXPECT_EQ(Grade::tryParse(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Accepted, GradeParseTest,
    testing::Values(ParseCase {u"2+", Grade(2, Tendency::plus)}, ParseCase {u"1+", Grade(1, Tendency::plus)},
        ParseCase {u"5-", Grade(5, Tendency::minus)}, ParseCase {u"6", Grade(6)}, ParseCase {u" 3 ", Grade(3)},
        ParseCase {u"  4  ", Grade(4)}, ParseCase {u"4 \u2013", Grade(4, Tendency::minus)}, // en dash
        ParseCase {u"2\u2013", Grade(2, Tendency::minus)}, ParseCase {u"2 +", Grade(2, Tendency::plus)},
        ParseCase {u"\t1\n-\t", Grade(1, Tendency::minus)}, ParseCase {u"\u00a05+\u00a0", Grade(5, Tendency::plus)}));

// The sign must follow the digit and may occur once, only the ASCII digits 1 to 6 count, and 6
// stays without a sign even when the dash is one that other digits accept.
INSTANTIATE_TEST_SUITE_P(Rejected, GradeParseTest,
    testing::Values(ParseCase {u"", std::nullopt}, ParseCase {u"   ", std::nullopt}, ParseCase {u"0", std::nullopt},
        ParseCase {u"7", std::nullopt}, ParseCase {u"6+", std::nullopt}, ParseCase {u"6-", std::nullopt},
        ParseCase {u"6\u2013", std::nullopt}, ParseCase {u"2++", std::nullopt}, ParseCase {u"4+-", std::nullopt},
        ParseCase {u"2,5", std::nullopt}, ParseCase {u"2 3", std::nullopt}, ParseCase {u"23", std::nullopt},
        ParseCase {u"+2", std::nullopt}, ParseCase {u"-2", std::nullopt},
        ParseCase {u"2\u2014", std::nullopt}, // em dash is no minus
        ParseCase {u"2\u2212", std::nullopt}, // nor is the minus sign
        ParseCase {u"\uff12", std::nullopt}, // fullwidth digit two
        ParseCase {u"\u0662", std::nullopt}, // Arabic-Indic digit two
        ParseCase {u"2a", std::nullopt}, ParseCase {u"a2", std::nullopt}));

TEST(Grade, TryParseOfEnDashWritesHyphenMinus)
{
    const auto grade = Grade::tryParse(u"2\u2013");
    // The optional is dereferenced below, so an empty one must stop the test first.
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->tendency(), Tendency::minus);
    EXPECT_EQ(grade->text(), QStringLiteral("2-"));
}

// --- Tendency ------------------------------------------------------------------

TEST(Tendency, OffsetsAndSymbols)
{
    // Plus lowers the number and minus raises it, since a smaller number is the better grade.
    EXPECT_EQ(tendencyOffset(Tendency::plus), -1);
    EXPECT_EQ(tendencyOffset(Tendency::none), 0);
    EXPECT_EQ(tendencyOffset(Tendency::minus), 1);
    EXPECT_EQ(tendencySymbol(Tendency::plus), QStringLiteral("+"));
    EXPECT_EQ(tendencySymbol(Tendency::none), QString());
    EXPECT_EQ(tendencySymbol(Tendency::minus), QStringLiteral("-"));
    // The enumerators themselves compare in the order of their offsets, best first.
    EXPECT_LT(Tendency::plus, Tendency::none);
    EXPECT_LT(Tendency::none, Tendency::minus);
}

TEST(Tendency, FromOffsetFindsEachTendency)
{
    for (const Tendency t : {Tendency::plus, Tendency::none, Tendency::minus})
        EXPECT_EQ(tendencyFromOffset(tendencyOffset(t)), t);
}

TEST(Tendency, FromOffsetOutsideMinusOneToOneThrows)
{
    // -2 and 2 lie directly outside the accepted range, while INT_MIN and INT_MAX would expose a
    // conversion that narrows or overflows before it checks.
    for (const int offset : {-2, 2, 3, 100, -100, INT_MIN, INT_MAX})
        EXPECT_THROW(tendencyFromOffset(offset), std::invalid_argument) << offset;
}

// --- stored names of the enumerations ----------------------------------------

TEST(GradingEnums, NamesAreTheEnumeratorNames)
{
    // The spelling is fixed letter by letter, so renaming an enumerator together with its name
    // makes this test fail.
    EXPECT_EQ(toName(GradeState::graded), QStringLiteral("graded"));
    EXPECT_EQ(toName(GradeState::absent), QStringLiteral("absent"));
    EXPECT_EQ(toName(GradingMode::direct), QStringLiteral("direct"));
    EXPECT_EQ(toName(GradingMode::points), QStringLiteral("points"));
    EXPECT_EQ(toName(Term::midterm), QStringLiteral("midterm"));
    EXPECT_EQ(toName(Term::finalTerm), QStringLiteral("finalTerm"));
}

TEST(GradingEnums, NamesReadBack)
{
    for (const auto v : {GradeState::graded, GradeState::absent})
        EXPECT_EQ(gradeStateFromName(toName(v)), v);
    for (const auto v : {GradingMode::direct, GradingMode::points})
        EXPECT_EQ(gradingModeFromName(toName(v)), v);
    for (const auto v : {Term::midterm, Term::finalTerm})
        EXPECT_EQ(termFromName(toName(v)), v);
}

TEST(GradingEnums, UnknownNamesThrow)
{
    // Matching is exact in case, blanks and length. The explicit length 7 keeps the NUL after the
    // six letters; without it fromUtf16 would stop early and produce the valid name "graded".
    for (const QString& name : {QString(), QStringLiteral("Graded"), QStringLiteral(" absent"),
             QStringLiteral("notGraded"), QString::fromUtf16(u"graded\0", 7)})
        EXPECT_THROW(gradeStateFromName(name), std::invalid_argument) << name.toStdString();
    for (const QString& name :
        {QString(), QStringLiteral("Direct"), QStringLiteral("point"), QStringLiteral("points ")})
        EXPECT_THROW(gradingModeFromName(name), std::invalid_argument) << name.toStdString();
    // "finalterm" and "midTerm" differ from real names only in case, and "final" is merely the
    // beginning of one.
    for (const QString& name :
        {QString(), QStringLiteral("finalterm"), QStringLiteral("final"), QStringLiteral("midTerm")})
        EXPECT_THROW(termFromName(name), std::invalid_argument) << name.toStdString();
}

} // namespace
} // namespace kladdora
