// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/json_rows.h"
#include "data/errors.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Tests how ClassSnapshot turns the rows of one class into a compact JSON payload and back. The
// tests build classes in a ClassDataEnv, mostly with smallClass(), and capture() reads their rows
// into a snapshot. Its payload is then decoded directly, or taken apart with parse(), edited, and
// written again with text() before decoding. A payload of a later format and a damaged one have to
// fail with different errors. The seed and the name let one database hold several classes that can
// be told apart.
ClassFixture smallClass(ClassDataEnv& env, std::uint32_t seed = 1, const QString& name = QStringLiteral("7b"))
{
    ClassFixtureSize size = ClassFixtureSize::small();
    size.seed = seed;
    size.name = name;
    return ClassFixtureBuilder(env.writer, env.checkpoints).build(size);
}

Json parse(const QString& text)
{
    // toStdString() yields UTF-8, the encoding JSON text uses, so umlauts survive the trip; text()
    // converts back the same way.
    return Json::parse(text.toStdString());
}
QString text(const Json& json)
{
    // Without an indent, dump() writes no white space between the tokens, the same form that
    // encode() produces.
    return QString::fromStdString(json.dump());
}

} // namespace

TEST(ClassSnapshot, EmptyClassIsTheClassAndSixEmptyArrays)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("5a"), 2024));
    const ClassSnapshot snapshot = env.capture(classId);
    const QString payload = snapshot.encode();

    // The order of the members is fixed: the format number comes first, then the class with its
    // id.
    EXPECT_TRUE(payload.startsWith(QStringLiteral("{\"format\":2,\"class\":{\"id\":"))) << payload.toStdString();
    EXPECT_FALSE(payload.contains(QLatin1Char(' ')));
    EXPECT_FALSE(payload.contains(QLatin1Char('\n')));
    const Json json = parse(payload);
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so this comparison also relies on Json keeping the
    // members in the order of the text.
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "format", "class", "students", "subjects", "tracks", "exams", "gradeEntries", "termGrades"}));
    // An empty table is written as an empty array and not left out, because decode() refuses a
    // payload that lacks one of them.
    for (const char* key : {"students", "subjects", "tracks", "exams", "gradeEntries", "termGrades"})
        EXPECT_EQ(json[key], Json::array()) << key;
    EXPECT_EQ(json["class"]["name"], "5a");
    // Dates are stored as milliseconds since the epoch. A class created for 2024 starts its second
    // half on 1 February 2025.
    EXPECT_EQ(json["class"]["secondHalfStart"], day(2025, 2, 1).toMSecsSinceEpoch());

    EXPECT_EQ(ClassSnapshot::decode(payload), snapshot);
}

// The payload is the compact dump of the JSON object of its rows, whatever
// the values in them.
TEST(ClassSnapshot, PayloadIsTheDumpOfTheRowsAsJson)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    ClassSnapshot snapshot = env.capture(fixture.classId);
    // Appended in memory only, so the ids need not belong to real rows. The values are those where
    // number formatting can differ: both ends of the 64-bit range, a negative tendency, missing
    // grades and points, a tiny number with an exponent, a whole number held as a double, and one
    // with more digits than a double holds exactly.
    const GradeEntry entries[] = {
        {1, 2, GradeState::graded, 3, 0, std::nullopt},
        {4, 5, GradeState::graded, 1, -1, 17.5},
        {6, 7, GradeState::graded, 6, 1, 0.1},
        {8, 9, GradeState::absent, std::nullopt, 0, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), GradeState::graded, 2, 0,
            1e-7},
        {10, 11, GradeState::graded, 4, 0, 123456789012345678.0},
        {12, 13, GradeState::graded, 5, 0, 42.0},
    };
    for (const GradeEntry& entry : entries)
        snapshot.gradeEntries.append(entry);

    // One generic function serves the six row types, because toJson() is chosen by the type of the
    // row.
    auto array = [](const auto& rows) {
        Json out = Json::array();
        for (const auto& row : rows)
            out.push_back(toJson(row));
        return out;
    };
    // The members are set in the order encode() writes them, since the texts are compared
    // character for character.
    Json expected = Json::object();
    expected["format"] = ClassSnapshot::currentFormat;
    expected["class"] = toJson(snapshot.schoolClass);
    expected["students"] = array(snapshot.students);
    expected["subjects"] = array(snapshot.subjects);
    expected["tracks"] = array(snapshot.tracks);
    expected["exams"] = array(snapshot.exams);
    expected["gradeEntries"] = array(snapshot.gradeEntries);
    expected["termGrades"] = array(snapshot.termGrades);
    EXPECT_EQ(snapshot.encode(), text(expected));
}

TEST(ClassSnapshot, EncodeDecodeAndInsertGiveTheCapturedRows)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    // A picture and a deactivated student, so every nullable field is used.
    await(env.students->update(fixture.studentIds[0],
        StudentFields {
            QStringLiteral("Jörg"), QStringLiteral("Weiß"), QStringLiteral("abcdefghijkl"), QStringLiteral("p.jpg")}));
    const ClassSnapshot captured = env.capture(fixture.classId);
    // The checks from here on make sure that the captured class really contains the optional
    // values and states. Without them the round trip could pass on rows that never use them.
    ASSERT_EQ(captured.students.size(), 6);
    ASSERT_FALSE(captured.exams.isEmpty());
    ASSERT_FALSE(captured.gradeEntries.isEmpty());
    ASSERT_FALSE(captured.termGrades.isEmpty());
    EXPECT_TRUE(std::any_of(captured.students.begin(), captured.students.end(),
        [](const Student& s) { return s.deactivatedAt.has_value(); }));
    EXPECT_TRUE(
        std::any_of(captured.exams.begin(), captured.exams.end(), [](const Exam& e) { return e.bounds.has_value(); }));
    EXPECT_TRUE(std::any_of(captured.gradeEntries.begin(), captured.gradeEntries.end(),
        [](const GradeEntry& e) { return e.points.has_value(); }));
    EXPECT_TRUE(std::any_of(captured.gradeEntries.begin(), captured.gradeEntries.end(),
        [](const GradeEntry& e) { return e.state == GradeState::absent; }));

    const ClassSnapshot decoded = ClassSnapshot::decode(captured.encode());
    EXPECT_EQ(decoded, captured);

    // Deleted and inserted again: every row comes back with its old id.
    await(env.classes->remove(fixture.classId));
    // Removing the class has to take its students along, or inserting them again would clash with
    // ids still in use.
    EXPECT_EQ(env.count("students"), 0);
    await(env.db->write([&](SqlContext& ctx) { decoded.insertInto(ctx); }));
    // Captured anew from the database, so this compares the stored rows with their ids, and not
    // just the decoded object.
    EXPECT_EQ(env.capture(fixture.classId), captured);
}

TEST(ClassSnapshot, HoldsOnlyTheRowsOfItsClass)
{
    ClassDataEnv env;
    // Two classes share one database, so a query that forgot to filter by class would bring in
    // rows of the other one.
    const ClassFixture a = smallClass(env, 1, QStringLiteral("7a"));
    const ClassFixture b = smallClass(env, 2, QStringLiteral("7b"));
    for (const ClassFixture& fixture : {a, b}) {
        const ClassSnapshot s = env.capture(fixture.classId);
        EXPECT_EQ(s.schoolClass.id, fixture.classId);
        QList<std::int64_t> students, subjects, tracks, exams;
        for (const auto& r : s.students)
            students << r.id;
        for (const auto& r : s.subjects)
            subjects << r.id;
        for (const auto& r : s.tracks)
            tracks << r.id;
        for (const auto& r : s.exams)
            exams << r.id;
        // These three lists are put in ascending order of id before they are compared with the
        // fixture's lists. The subjects are not sorted, so they must already come in the fixture's
        // order.
        std::sort(students.begin(), students.end());
        std::sort(tracks.begin(), tracks.end());
        std::sort(exams.begin(), exams.end());
        EXPECT_EQ(students, fixture.studentIds);
        EXPECT_EQ(subjects, fixture.subjectIds);
        EXPECT_EQ(tracks, fixture.trackIds);
        EXPECT_EQ(exams, fixture.examIds);
        // Both references are checked, because an entry could belong to an exam of this class and
        // still name a student of the other one.
        for (const auto& e : s.gradeEntries) {
            EXPECT_TRUE(fixture.examIds.contains(e.examId));
            EXPECT_TRUE(fixture.studentIds.contains(e.studentId));
        }
        for (const auto& t : s.termGrades)
            EXPECT_TRUE(fixture.subjectIds.contains(t.subjectId));
        // Every entry of the class is there: one per student and exam.
        EXPECT_EQ(s.gradeEntries.size(), fixture.studentIds.size() * fixture.examIds.size());
        // The database itself is asked for the number of term grades, by way of the subjects of
        // the class.
        EXPECT_EQ(s.termGrades.size(),
            scalar(env.database(),
                "SELECT count(*) FROM term_grades WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
                fixture.classId));
    }
}

TEST(ClassSnapshot, CaptureOfAMissingClassFails)
{
    ClassDataEnv env;
    // The new database holds no class at all. A missing class has to be an error and not an empty
    // snapshot.
    EXPECT_THROW(env.capture(42), StateError);
}

TEST(ClassSnapshot, FormatOnePayloadGetsFreshSeeds)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    const ClassSnapshot captured = env.capture(fixture.classId);
    Json old = parse(captured.encode());
    old["format"] = 1;
    // Together with the changed number this makes a format 1 payload out of a current one: its
    // students carry no seeds.
    for (Json& student : old["students"])
        student.erase("avatarSeed");
    // A seed in a format 1 payload is not trusted either.
    old["students"][0]["avatarSeed"] = "stale";

    const ClassSnapshot first = ClassSnapshot::decode(text(old));
    // The same text is decoded a second time to show that seeds are drawn anew on each call and
    // not derived from the payload.
    const ClassSnapshot second = ClassSnapshot::decode(text(old));
    ASSERT_EQ(first.students.size(), captured.students.size());
    // Twelve characters, each a digit or a lower-case letter.
    const QRegularExpression seedPattern(QStringLiteral("^[0-9a-z]{12}$"));
    for (qsizetype i = 0; i < first.students.size(); ++i) {
        EXPECT_TRUE(seedPattern.match(first.students[i].avatarSeed).hasMatch())
            << first.students[i].avatarSeed.toStdString();
        // With 36 possible characters in 12 places there are about 4.7 * 10^18 seeds, so two equal
        // ones by chance are not a practical concern.
        EXPECT_NE(first.students[i].avatarSeed, second.students[i].avatarSeed);
        EXPECT_NE(first.students[i].avatarSeed, captured.students[i].avatarSeed);
    }
    // Apart from the seeds, the rows are the captured ones.
    ClassSnapshot withSeeds = first;
    for (qsizetype i = 0; i < withSeeds.students.size(); ++i)
        withSeeds.students[i].avatarSeed = captured.students[i].avatarSeed;
    EXPECT_EQ(withSeeds, captured);
    // Re-encoded, it is a format 2 payload.
    EXPECT_EQ(parse(first.encode())["format"], 2);
}

TEST(ClassSnapshot, PayloadOfALaterFormatIsRefused)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("5a"), 2024));
    Json later = parse(env.capture(classId).encode());
    // One above the current format. The rest of the payload stays valid, so only the number can be
    // the reason for the refusal.
    later["format"] = 3;
    try {
        ClassSnapshot::decode(text(later));
        FAIL() << "decoded a format 3 payload";
    } catch (const UnsupportedFormatError& e) {
        // The message names the number found in the payload. This error is a separate case from
        // the InvalidDataError raised for damaged payloads.
        EXPECT_STREQ(e.what(), "Unknown checkpoint format 3");
    }
}

// A grade entry decodes as its row reader reads it, in the shape the
// program writes and in any other: the same row, or the same refusal.
TEST(ClassSnapshot, GradeEntriesOfAnyShapeDecodeAsTheirReaderReadsThem)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    const ClassSnapshot captured = env.capture(fixture.classId);
    ASSERT_FALSE(captured.gradeEntries.isEmpty());
    // A real entry is the starting point, so its exam and student exist in the payload unless an
    // edit changes them.
    const Json written = toJson(captured.gradeEntries.first());

    using Edit = std::function<void(Json&)>;
    // The table names no expected results: for each shape, gradeEntryFromJson() decides below
    // whether there is a row or a refusal.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"as written", [](Json&) {}},
        {"points", [](Json& e) { e["points"] = 12.25; }},
        {"points whole", [](Json& e) { e["points"] = 12; }},
        {"points negative and whole", [](Json& e) { e["points"] = -3; }},
        {"points with an exponent", [](Json& e) { e["points"] = 1e-7; }},
        {"integers at the ends of the range",
            [](Json& e) {
                // Far outside any real grade, yet still whole 64-bit numbers; decode() has to
                // treat them exactly as the row reader does.
                e["grade"] = std::numeric_limits<std::int64_t>::max();
                e["tendency"] = std::numeric_limits<std::int64_t>::min();
            }},
        {"absent", [](Json& e) { e["state"] = "absent", e["grade"] = nullptr; }},
        {"fields in another order",
            [](Json& e) {
                // Members keep the order in which they are added, so a new object is needed to
                // change their order in the text.
                Json reordered = Json::object();
                for (const char* key : {"points", "tendency", "grade", "state", "studentId", "examId"})
                    reordered[key] = e[key];
                e = reordered;
            }},
        {"one field more", [](Json& e) { e["note"] = "gut"; }},
        {"tendency missing", [](Json& e) { e.erase("tendency"); }},
        {"tendency null", [](Json& e) { e["tendency"] = nullptr; }},
        {"tendency whole as float", [](Json& e) { e["tendency"] = -1.0; }},
        {"grade whole as float", [](Json& e) { e["grade"] = 2.0; }},
        {"grade not whole", [](Json& e) { e["grade"] = 2.5; }},
        {"exam id above the range", [](Json& e) { e["examId"] = std::numeric_limits<std::uint64_t>::max(); }},
        {"state as a number", [](Json& e) { e["state"] = 0; }},
        {"unknown state", [](Json& e) { e["state"] = "sick"; }},
        {"points as text", [](Json& e) { e["points"] = "3"; }},
        {"not an object",
            [](Json& e) {
                // As many elements as an entry has fields, so counting values is not enough to
                // recognise an entry.
                e = Json::array({1, 2, 3, 4, 5, 6});
            }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        Json entry = written;
        edit(entry);
        // Parsed afresh in each round, so that an edit never carries over into the next case.
        Json payload = parse(captured.encode());
        payload["gradeEntries"][0] = entry;
        // Stays empty when the reader refuses the entry. Only InvalidDataError counts as a
        // refusal; another exception would fail the test.
        std::optional<GradeEntry> expected;
        try {
            expected = gradeEntryFromJson(entry);
        } catch (const InvalidDataError&) {
        }
        if (expected)
            EXPECT_EQ(ClassSnapshot::decode(text(payload)).gradeEntries.first(), *expected);
        else
            EXPECT_THROW(ClassSnapshot::decode(text(payload)), InvalidDataError);
    }
}

// Any JSON text of the payload's object decodes: members in any order,
// with white space, and a member that comes twice counts with its last value,
// as in the JSON object the text stands for.
TEST(ClassSnapshot, PayloadsDecodeAsTheObjectTheirTextStandsFor)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    const ClassSnapshot captured = env.capture(fixture.classId);
    const std::string written = captured.encode().toStdString();
    // Without its first brace, the text can follow a member placed in front of it. That is how a
    // payload with two gradeEntries members is made, which a JSON object built in memory could not
    // hold.
    const std::string body = written.substr(1); // after the opening brace
    // The expected result when the second, empty list is the one that counts.
    ClassSnapshot withoutEntries = captured;
    withoutEntries.gradeEntries.clear();
    ClassSnapshot named = captured;
    // Names that look like the structure around them. A decoder that searched the text for the key
    // or for brackets, without regard to strings, would stop in the wrong place.
    named.schoolClass.name = QStringLiteral(R"(]}"gradeEntries":[\")");
    named.students[0].lastName = QStringLiteral(R"(}],"gradeEntries":[])");

    const Json json = Json::parse(written);
    std::vector<std::string> keys;
    // Inserting at the front reverses the order: termGrades comes first and format last, so
    // decode() cannot depend on seeing the format before the rows.
    for (const auto& [key, value] : json.items())
        keys.insert(keys.begin(), key);
    Json reversed = Json::object();
    for (const std::string& key : keys)
        reversed[key] = json[key];
    // The expected snapshots are held by pointer; they are declared above the table and so outlive
    // it.
    const std::vector<std::tuple<const char*, std::string, const ClassSnapshot*>> cases = {
        {"indented", json.dump(2), &captured},
        {"members in reverse order", reversed.dump(), &captured},
        {"names with brackets, quotes and the key", named.encode().toStdString(), &named},
        {"entries twice, the written ones last", R"({"gradeEntries":[],)" + body, &captured},
        {"entries twice, empty last", written.substr(0, written.size() - 1) + R"(,"gradeEntries":[]})",
            &withoutEntries},
    };
    // Here text is the string of the case and hides the helper of the same name. decode() is given
    // the std::string itself, without a detour through QString.
    for (const auto& [name, text, expected] : cases)
        EXPECT_EQ(ClassSnapshot::decode(text), *expected) << name;
}

TEST(ClassSnapshot, DamagedPayloadsAreRejected)
{
    ClassDataEnv env;
    const ClassFixture fixture = smallClass(env);
    const QString valid = env.capture(fixture.classId).encode();
    // The unchanged payload has to decode; otherwise the refusals below would say nothing about
    // the edits.
    ASSERT_NO_THROW(ClassSnapshot::decode(valid));

    using Edit = std::function<void(Json&)>;
    // Each edit breaks one thing: a member that is missing or of the wrong type, then a bad field
    // in a row, and last a reference to an id that the payload does not hold. Format 0 belongs
    // here too: it counts as invalid data, while a later format such as 3 has its own error.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"format missing", [](Json& j) { j.erase("format"); }},
        {"format as text", [](Json& j) { j["format"] = "2"; }},
        {"format not whole", [](Json& j) { j["format"] = 2.5; }},
        {"format 0", [](Json& j) { j["format"] = 0; }},
        {"class missing", [](Json& j) { j.erase("class"); }},
        {"students missing", [](Json& j) { j.erase("students"); }},
        {"subjects missing", [](Json& j) { j.erase("subjects"); }},
        {"tracks missing", [](Json& j) { j.erase("tracks"); }},
        {"exams missing", [](Json& j) { j.erase("exams"); }},
        {"gradeEntries missing", [](Json& j) { j.erase("gradeEntries"); }},
        {"termGrades missing", [](Json& j) { j.erase("termGrades"); }},
        {"class null", [](Json& j) { j["class"] = nullptr; }},
        {"students not an array", [](Json& j) { j["students"] = Json::object(); }},
        {"student not an object", [](Json& j) { j["students"][0] = 5; }},
        {"student id as text", [](Json& j) { j["students"][0]["id"] = "1"; }},
        {"student active as text", [](Json& j) { j["students"][0]["active"] = "yes"; }},
        {"student first name null", [](Json& j) { j["students"][0]["firstName"] = nullptr; }},
        {"student last name missing", [](Json& j) { j["students"][0].erase("lastName"); }},
        {"track weight as text", [](Json& j) { j["tracks"][0]["weight"] = "2"; }},
        {"exam date not a date", [](Json& j) { j["exams"][0]["date"] = "yesterday"; }},
        {"exam bounds not an array", [](Json& j) { j["exams"][0]["bounds"] = 0.5; }},
        {"unknown grading mode", [](Json& j) { j["exams"][0]["mode"] = "pointz"; }},
        {"unknown grade state", [](Json& j) { j["gradeEntries"][0]["state"] = "missing"; }},
        {"unknown term", [](Json& j) { j["termGrades"][0]["term"] = "summer"; }},
        {"grade as text", [](Json& j) { j["gradeEntries"][0]["grade"] = "2"; }},
        {"student of another class", [](Json& j) { j["students"][0]["classId"] = 999; }},
        {"entry of an exam not in the payload", [](Json& j) { j["gradeEntries"][0]["examId"] = 999; }},
        {"term grade of a subject not in the payload", [](Json& j) { j["termGrades"][0]["subjectId"] = 999; }},
        {"track of a subject not in the payload", [](Json& j) { j["tracks"][0]["subjectId"] = 999; }},
    };
    for (const auto& [name, edit] : edits) {
        // Each edit gets its own copy of the valid payload, so exactly one thing is wrong in each
        // case.
        Json damaged = parse(valid);
        edit(damaged);
        EXPECT_THROW(ClassSnapshot::decode(text(damaged)), InvalidDataError) << name;
    }
    // Texts that an edit of the parsed object cannot produce: cut off in the middle, empty, not
    // closed, or valid JSON whose outermost value is an array, a string or null.
    for (const QString& raw : {valid.left(valid.size() / 2), QString(), QStringLiteral("[]"),
             QStringLiteral("\"text\""), QStringLiteral("{\"format\":2"), QStringLiteral("null")})
        EXPECT_THROW(ClassSnapshot::decode(raw), InvalidDataError) << raw.left(40).toStdString();
}
