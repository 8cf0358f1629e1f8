// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "testkit/class_data_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// (id, position) of the class's subjects in display order.
std::vector<std::pair<std::int64_t, std::int64_t>> subjectOrder(ClassDataEnv& env, std::int64_t classId)
{
    // The lambda captures classId by value, so the query holds its own copy wherever run executes
    // it. await then hands back the finished list, so the loop below works on plain data.
    const auto list
        = await(env.db->run([classId](SqlContext& ctx) { return SubjectRepository::readForClass(ctx, classId); }));
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& s : list)
        out.emplace_back(s.subject.id, s.subject.position);
    return out;
}

// (id, position) of one subject's tracks, in the order readForClass returns them. A subject
// without tracks and an unknown subject id both give an empty list, so an empty result cannot tell
// the two apart.
std::vector<std::pair<std::int64_t, std::int64_t>> trackOrder(
    ClassDataEnv& env, std::int64_t classId, std::int64_t subjectId)
{
    const auto list
        = await(env.db->run([classId](SqlContext& ctx) { return SubjectRepository::readForClass(ctx, classId); }));
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& s : list) {
        if (s.subject.id != subjectId)
            continue;
        for (const auto& t : s.tracks)
            out.emplace_back(t.id, t.position);
    }
    return out;
}

// Writes a position straight into the table, past the repository, so that tests can set up gaps
// and duplicates before a move. A bound parameter cannot stand for a table name, so that part is
// concatenated, while the values are bound.
void setPosition(ClassDataEnv& env, const char* table, std::int64_t id, std::int64_t position)
{
    exec(env.database(), std::string("UPDATE ") + table + " SET position = ?1 WHERE id = ?2", position, id);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// environment and one class. Ids must not be carried from one test to another.
class SubjectRepositoryTest : public testing::Test {
protected:
    // Runs after env is constructed and before the test body. subject() depends on the class id
    // stored here.
    void SetUp() override { classId = await(env.classes->create(QStringLiteral("6c"), 2024)); }
    std::int64_t subject(const char* name)
    {
        return await(env.subjects->createSubject(classId, QString::fromUtf8(name)));
    }
    ClassDataEnv env;
    std::int64_t classId = 0;
};

} // namespace

TEST_F(SubjectRepositoryTest, NewSubjectsAndTracksGoLast)
{
    const auto a = subject("Mathematik");
    const auto b = subject("Deutsch");
    // Positions count from 0.
    EXPECT_EQ(subjectOrder(env, classId), (std::vector<std::pair<std::int64_t, std::int64_t>> {{a, 0}, {b, 1}}));
    // Deleting the first subject leaves b at position 1. The next subject must then get 2, one
    // past the highest position; using the number of remaining subjects would give 1 and collide
    // with b.
    await(env.subjects->deleteSubject(a));
    const auto c = subject("Englisch");
    EXPECT_EQ(subjectOrder(env, classId), (std::vector<std::pair<std::int64_t, std::int64_t>> {{b, 1}, {c, 2}}));

    const auto t1 = await(env.subjects->createTrack(b, QStringLiteral("Schriftlich"), 2));
    const auto t2 = await(env.subjects->createTrack(b, QStringLiteral("Mündlich"), 1));
    EXPECT_EQ(trackOrder(env, classId, b), (std::vector<std::pair<std::int64_t, std::int64_t>> {{t1, 0}, {t2, 1}}));
    // Another subject's tracks start at 0 again.
    const auto t3 = await(env.subjects->createTrack(c, QStringLiteral("Mündlich"), 1));
    EXPECT_EQ(trackOrder(env, classId, c), (std::vector<std::pair<std::int64_t, std::int64_t>> {{t3, 0}}));

    await(env.subjects->renameSubject(b, QStringLiteral("Deutsch (neu)")));
    await(env.subjects->updateTrack(t2, QStringLiteral("Mündlich/Mitarbeit"), 1.5));
    const auto list
        = await(env.db->run([this](SqlContext& ctx) { return SubjectRepository::readForClass(ctx, classId); }));
    // Index 0 is b, because its position 1 comes before c at 2. Index 1 among its tracks is t2.
    EXPECT_EQ(list[0].subject.name, "Deutsch (neu)");
    EXPECT_EQ(list[0].tracks[1].name, "Mündlich/Mitarbeit");
    EXPECT_EQ(list[0].tracks[1].weight, 1.5);
    // updateTrack changes name and weight but must leave the place in the order alone.
    EXPECT_EQ(list[0].tracks[1].position, 1);
}

// A move works on the displayed order and then numbers the whole list from 0 without gaps. The
// positions stored beforehand matter only for the order they give.
TEST_F(SubjectRepositoryTest, MovesRewritePositionsDensely)
{
    const auto a = subject("A");
    const auto b = subject("B");
    const auto c = subject("C");
    // Leaves the positions 0, 2 and 5, with the order still a, b, c.
    setPosition(env, "subjects", b, 2);
    setPosition(env, "subjects", c, 5);
    using Order = std::vector<std::pair<std::int64_t, std::int64_t>>;

    // Moving c up by one gives a, c, b, numbered 0, 1, 2. Merely swapping the stored values of b
    // and c would keep the gaps and give 0, 2, 5.
    await(env.subjects->moveSubject(c, -1));
    EXPECT_EQ(subjectOrder(env, classId), (Order {{a, 0}, {c, 1}, {b, 2}}));

    // At the ends the order stays, but positions are rewritten.
    setPosition(env, "subjects", b, 9);
    // a is already first, so nothing changes place, yet b's 9 must become 2.
    await(env.subjects->moveSubject(a, -1));
    EXPECT_EQ(subjectOrder(env, classId), (Order {{a, 0}, {c, 1}, {b, 2}}));
    // An offset past the end is cut to the last place and is not an error: a goes from index 0 to
    // 2 in a list of three.
    await(env.subjects->moveSubject(a, 10));
    EXPECT_EQ(subjectOrder(env, classId), (Order {{c, 0}, {b, 1}, {a, 2}}));

    // Equal positions count in id order.
    setPosition(env, "subjects", a, 0);
    setPosition(env, "subjects", b, 0);
    setPosition(env, "subjects", c, 0);
    // Reading alone does not renumber: all three still show 0, and the order a, b, c comes from
    // their ids.
    EXPECT_EQ(subjectOrder(env, classId), (Order {{a, 0}, {b, 0}, {c, 0}}));
    await(env.subjects->moveSubject(b, 1));
    EXPECT_EQ(subjectOrder(env, classId), (Order {{a, 0}, {c, 1}, {b, 2}}));

    // Tracks, likewise within their subject only.
    const auto t1 = await(env.subjects->createTrack(a, QStringLiteral("1"), 1));
    const auto t2 = await(env.subjects->createTrack(a, QStringLiteral("2"), 1));
    const auto other = await(env.subjects->createTrack(b, QStringLiteral("x"), 1));
    // t2 is already last, so moving it down changes only the number, from 4 to 1.
    setPosition(env, "tracks", t2, 4);
    await(env.subjects->moveTrack(t2, 1));
    EXPECT_EQ(trackOrder(env, classId, a), (Order {{t1, 0}, {t2, 1}}));
    await(env.subjects->moveTrack(t1, 1));
    EXPECT_EQ(trackOrder(env, classId, a), (Order {{t2, 0}, {t1, 1}}));
    // The moves in a must not touch the tracks of b.
    EXPECT_EQ(trackOrder(env, classId, b), (Order {{other, 0}}));
}

TEST_F(SubjectRepositoryTest, MoveIsAllOrNothing)
{
    const auto a = subject("A");
    const auto b = subject("B");
    const auto c = subject("C");
    // Reopening comes before the dump, so the snapshot and the failing move belong to the same
    // session.
    env.reopen();
    const QStringList before = env.dump();
    // The last of the three position updates fails, after the others ran
    // and after the session's checkpoint was stored.
    injectFault(env.database(),
        "BEFORE UPDATE OF position ON subjects WHEN NEW.id = " + std::to_string(b) + " AND NEW.position = 2");
    // Moving b down asks for a = 0, c = 1, b = 2. The trigger matches only b's new position 2, so
    // the move gets as far as that update before it fails.
    EXPECT_THAT(failureOf(env.subjects->moveSubject(b, 1)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    // The checkpoint stored during the failed move must be undone with it; otherwise the class
    // would count as covered without one.
    EXPECT_FALSE(await(env.writer->isCovered(classId)));
    // The same move is repeated without the fault, which shows that the failed attempt does not
    // block later writes.
    clearFault(env.database());
    await(env.subjects->moveSubject(b, 1));
    EXPECT_EQ(
        subjectOrder(env, classId), (std::vector<std::pair<std::int64_t, std::int64_t>> {{a, 0}, {c, 1}, {b, 2}}));
}

TEST_F(SubjectRepositoryTest, WeightsAndShares)
{
    const auto withTracks = subject("Mathematik");
    const auto empty = subject("Kunst");
    const auto zero = subject("Sport");
    await(env.subjects->createTrack(withTracks, QStringLiteral("Schriftlich"), 2));
    await(env.subjects->createTrack(withTracks, QStringLiteral("Mündlich"), 1));
    // Both weights are 0, so dividing by the total would be 0 / 0. The last expectation requires a
    // share of 0 there instead of NaN.
    await(env.subjects->createTrack(zero, QStringLiteral("Praxis"), 0));
    await(env.subjects->createTrack(zero, QStringLiteral("Theorie"), 0));
    const auto list
        = await(env.db->run([this](SqlContext& ctx) { return SubjectRepository::readForClass(ctx, classId); }));
    // ASSERT stops the test here, since the lines below index into the list.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].subject.id, withTracks);
    EXPECT_EQ(list[0].totalWeight(), 3);
    // The weights are 2 and 1, so the shares are 2 / 3 and 1 / 3.
    EXPECT_DOUBLE_EQ(list[0].share(list[0].tracks[0]), 2.0 / 3);
    EXPECT_DOUBLE_EQ(list[0].share(list[0].tracks[1]), 1.0 / 3);
    EXPECT_EQ(list[1].subject.id, empty);
    EXPECT_TRUE(list[1].tracks.isEmpty());
    EXPECT_EQ(list[1].totalWeight(), 0);
    EXPECT_EQ(list[2].share(list[2].tracks[0]), 0);
}

TEST_F(SubjectRepositoryTest, DeletingATrackTakesItsExamsButNotTheTermGrades)
{
    const auto math = subject("Mathematik");
    const auto written = await(env.subjects->createTrack(math, QStringLiteral("Schriftlich"), 2));
    const auto oral = await(env.subjects->createTrack(math, QStringLiteral("Mündlich"), 1));
    const auto student
        = await(env.students->create(classId, {QStringLiteral("Anna"), QStringLiteral("Arndt"), {}, {}}));
    // Exams are created under a track id. That link decides which exams go when a track is
    // deleted.
    const auto exam = await(env.exams->create(written, day(2024, 10, 1), QStringLiteral("1")));
    const auto kept = await(env.exams->create(oral, day(2024, 10, 2), QStringLiteral("1")));
    await(env.exams->setGrade(exam, student, Grade(3)));
    await(env.exams->setGrade(kept, student, Grade(2)));
    // A term grade refers to class, student and subject but to no track, so it has to outlive the
    // deletion of a track.
    await(env.exams->setTermGrade(classId, student, math, Term::midterm, 3));

    // There are two exams with one grade each. Removing the written track takes one of each and
    // leaves the oral ones.
    await(env.subjects->deleteTrack(written));
    EXPECT_EQ(env.count("exams"), 1);
    EXPECT_EQ(env.count("grade_entries"), 1);
    EXPECT_EQ(env.count("term_grades"), 1);
    // Deleting does not renumber: the remaining track keeps position 1 until a move rewrites the
    // order.
    EXPECT_EQ(trackOrder(env, classId, math), (std::vector<std::pair<std::int64_t, std::int64_t>> {{oral, 1}}));

    // Deleting the subject reaches down through its tracks to exams and grade entries, and here
    // takes the term grades too.
    await(env.subjects->deleteSubject(math));
    EXPECT_EQ(env.count("tracks"), 0);
    EXPECT_EQ(env.count("exams"), 0);
    EXPECT_EQ(env.count("grade_entries"), 0);
    EXPECT_EQ(env.count("term_grades"), 0);
}

TEST_F(SubjectRepositoryTest, WatchFollowsTracksAndMissingIdsFail)
{
    const auto math = subject("Mathematik");
    auto live = env.subjects->watchForClass(classId);
    // The watched value arrives later, so the test polls for it. hasData() has to come first in
    // the condition, because value() is read only once there is data.
    ASSERT_TRUE(waitUntil([&] { return live->value().hasData() && live->value().value().size() == 1; }));
    EXPECT_TRUE(live->value().value()[0].tracks.isEmpty());
    await(env.subjects->createTrack(math, QStringLiteral("Schriftlich"), 2));
    // A finished createTrack does not mean the watched list has caught up, so this waits again.
    // Index 0 is valid because the single subject from above remains.
    ASSERT_TRUE(waitUntil([&] { return live->value().hasData() && live->value().value()[0].tracks.size() == 1; }));

    // Taken after the last successful write, so the comparison at the end shows that none of the
    // failed calls left anything behind.
    const QStringList before = env.dump();
    const std::string noSubject = "No subject with id 999";
    const std::string noTrack = "No track with id 999";
    EXPECT_EQ(failureOf(env.subjects->renameSubject(999, QStringLiteral("x"))), noSubject);
    EXPECT_EQ(failureOf(env.subjects->deleteSubject(999)), noSubject);
    EXPECT_EQ(failureOf(env.subjects->moveSubject(999, 1)), noSubject);
    // The id given to createTrack is the subject's, so the message names a subject and not a
    // track.
    EXPECT_EQ(failureOf(env.subjects->createTrack(999, QStringLiteral("x"), 1)), noSubject);
    EXPECT_EQ(failureOf(env.subjects->updateTrack(999, QStringLiteral("x"), 1)), noTrack);
    EXPECT_EQ(failureOf(env.subjects->deleteTrack(999)), noTrack);
    EXPECT_EQ(failureOf(env.subjects->moveTrack(999, 1)), noTrack);
    EXPECT_EQ(env.dump(), before);
}
