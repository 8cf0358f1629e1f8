// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/json_rows.h"
#include "data/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace kladdora;

namespace {

// The time is local, so tests that compare with fixed numbers or texts build their dates another
// way.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

TEST(JsonRows, EveryRowTypeRoundTrips)
{
    // The name has quotation marks and an umlaut outside ASCII, and createdAt has 250 ms, so a
    // lossy encoding or a cut to whole seconds would show.
    const SchoolClass cls {7, "7b „Löwen“", 2024, at(2025, 2, 1), at(2024, 8, 20, 9, 15, 3, 250)};
    EXPECT_EQ(schoolClassFromJson(toJson(cls)), cls);

    const Student withAll {3, 7, "Zoë", "Çelik", QString("ab12.jpg"), "0a1b2c3d4e5f", false, at(2025, 1, 5, 10)};
    // The empty optionals must come back empty: an optional holding an empty text would not
    // compare equal to nullopt.
    const Student plain {4, 7, "Ben", "Wolf", std::nullopt, "", true, std::nullopt};
    EXPECT_EQ(studentFromJson(toJson(withAll)), withAll);
    EXPECT_EQ(studentFromJson(toJson(plain)), plain);

    const Subject subject {5, 7, "Mathematik", 2};
    EXPECT_EQ(subjectFromJson(toJson(subject)), subject);
    // 0.1 has no exact binary form, so the JSON must carry enough digits to give back the very
    // same double.
    const Track track {6, 5, "Mündlich", 0.1, 1};
    EXPECT_EQ(trackFromJson(toJson(track)), track);

    const Exam points {8, 6, "KA 1", at(2024, 10, 1), GradingMode::points, 27.5,
        QList<double> {0.92, 0.81, 0.67, 0.5, 0.3}, at(2024, 10, 2, 8, 5)};
    // Direct grading comes without total points and bounds, so both optionals are covered filled
    // and empty.
    const Exam direct {
        9, 6, "Referat", at(2024, 11, 1), GradingMode::direct, std::nullopt, std::nullopt, at(2024, 11, 1)};
    EXPECT_EQ(examFromJson(toJson(points)), points);
    EXPECT_EQ(examFromJson(toJson(direct)), direct);

    const GradeEntry graded {8, 3, GradeState::graded, 2, -1, 25.5};
    const GradeEntry absent {8, 4, GradeState::absent, std::nullopt, 0, std::nullopt};
    EXPECT_EQ(gradeEntryFromJson(toJson(graded)), graded);
    EXPECT_EQ(gradeEntryFromJson(toJson(absent)), absent);

    const TermGrade term {3, 5, Term::finalTerm, 1};
    EXPECT_EQ(termGradeFromJson(toJson(term)), term);
}

TEST(JsonRows, WritesKeysInFieldOrderWithMilliseconds)
{
    // Dates are given as milliseconds since the epoch so that the expected text is the same in
    // every time zone.
    const Exam exam {8, 6, "KA", QDateTime::fromMSecsSinceEpoch(1700000000123), GradingMode::points, 20.0, std::nullopt,
        QDateTime::fromMSecsSinceEpoch(1700000000000)};
    // Comparing the whole text fixes the key order, the real number's ".0" and that an empty
    // optional is written as null instead of being left out.
    EXPECT_EQ(toJson(exam).dump(),
        R"({"id":8,"trackId":6,"name":"KA","date":1700000000123,"mode":"points","totalPoints":20.0,"bounds":null,"createdAt":1700000000000})");
}

TEST(JsonRows, ReadingAcceptsIsoTextsAndIntegerReals)
{
    const auto track = trackFromJson(Json::parse(R"({"id":1,"subjectId":2,"name":"S","weight":2,"position":0})"));
    EXPECT_EQ(track.weight, 2.0);
    // One row mixes both date forms: secondHalfStart is an ISO text, createdAt a number.
    const auto cls = schoolClassFromJson(Json::parse(
        R"({"id":1,"name":"5a","startYear":2024,"secondHalfStart":"2025-02-01T00:00:00.000Z","createdAt":1700000000000})"));
    // Instants are compared, so the local time zone of the machine plays no part.
    EXPECT_EQ(cls.secondHalfStart.toMSecsSinceEpoch(),
        QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    // A missing nullable key reads as empty.
    const auto student = studentFromJson(
        Json::parse(R"({"id":1,"classId":2,"firstName":"A","lastName":"B","avatarSeed":"","active":true})"));
    EXPECT_FALSE(student.picture.has_value());
    EXPECT_FALSE(student.deactivatedAt.has_value());
}

TEST(JsonRows, MalformedRowsAreRejected)
{
    // Each text is well-formed JSON with a single fault, so the refusal comes from the row reader
    // and not from the parser.
    const char* cases[] = {
        R"([1,2])", // not an object
        R"({"id":1,"classId":2,"name":"M"})", // missing position
        R"({"id":"1","classId":2,"name":"M","position":0})", // id as text
        R"({"id":1.5,"classId":2,"name":"M","position":0})", // fractional id
        R"({"id":1,"classId":2,"name":null,"position":0})", // null in a required field
        R"({"id":1,"classId":2,"name":7,"position":0})", // wrong type
    };
    for (const char* text : cases)
        EXPECT_THROW(subjectFromJson(Json::parse(text)), InvalidDataError) << text;

    // Enum words are matched with their case: "Graded" is not "graded".
    EXPECT_THROW(gradeEntryFromJson(Json::parse(
                     R"({"examId":1,"studentId":2,"state":"Graded","grade":2,"tendency":0,"points":null})")),
        InvalidDataError);
    // The word for Term::finalTerm is not "final", and an unknown word is refused instead of
    // falling back to a default.
    EXPECT_THROW(
        termGradeFromJson(Json::parse(R"({"studentId":1,"subjectId":2,"term":"final","grade":2})")), InvalidDataError);
    EXPECT_THROW(
        examFromJson(Json::parse(R"({"id":1,"trackId":1,"name":"K","date":"gestern","mode":"direct","createdAt":0})")),
        InvalidDataError);
    // One bad element is enough to refuse the whole row, even though the 0.9 before it is fine.
    EXPECT_THROW(examFromJson(Json::parse(
                     R"({"id":1,"trackId":1,"name":"K","date":0,"mode":"direct","bounds":[0.9,"x"],"createdAt":0})")),
        InvalidDataError);
}

TEST(JsonRows, IntegersMustFitInSigned64Bits)
{
    const struct {
        // Kept as text because the spelling matters: "2" and "2.0" reach the reader as different
        // JSON number types, and some values fit no integer type.
        const char* id;
        // Whole numbers written as reals are read as integers up to a limit that lies between 8e15
        // and 9e15. That is below 2^53, about 9.007e15, above which a double can no longer hold
        // every integer.
        std::optional<std::int64_t> read; // empty: rejected
    } cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"18446744073709551616", std::nullopt}, // parsed as a float
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", std::nullopt}, // parsed as a float
        {"0", 0},
        {"2.0", 2},
        {"-3.0", -3},
        {"8000000000000000.0", 8'000'000'000'000'000},
        {"9000000000000000.0", std::nullopt},
        {"1e300", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases) {
        // The number is spliced in unquoted, exactly as spelled in the table.
        const Json json = Json::parse(std::string(R"({"id":)") + c.id + R"(,"classId":2,"name":"M","position":0})");
        if (c.read) {
            EXPECT_EQ(subjectFromJson(json).id, *c.read) << c.id;
        } else {
            EXPECT_THROW(subjectFromJson(json), InvalidDataError) << c.id;
        }
    }
}
