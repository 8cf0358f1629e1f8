// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/json_rows.h"
#include "data/errors.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Returns the class's checkpoints in the order readForClass delivers them, copied into a vector
// for indexing and iterating. The tests rely on that order being newest first: front() stands for
// the latest checkpoint.
std::vector<CheckpointInfo> infos(ClassDataEnv& env, std::int64_t classId)
{
    const auto list
        = await(env.db->run([classId](SqlContext& ctx) { return CheckpointService::readForClass(ctx, classId); }));
    return {list.begin(), list.end()};
}

// Reads the stored payload straight from the table, so a test can decode it or damage it without
// going through a restore. The row is read without looking at the result of step(), so the id must
// belong to an existing checkpoint.
QString payloadOf(ClassDataEnv& env, std::int64_t checkpointId)
{
    return await(env.db->run([checkpointId](SqlContext& ctx) {
        Statement st = ctx.prepare("SELECT payload FROM checkpoints WHERE id = ?1");
        st.bind(1, checkpointId);
        st.step();
        return st.text(0);
    }));
}

// Inserts a checkpoint row directly instead of through CheckpointService, so the payload can be
// any text, even one that does not decode. The row is of kind manual and gets the current time.
// Returns the new row's id.
std::int64_t storeCheckpoint(ClassDataEnv& env, std::int64_t classId, const QString& payload)
{
    return await(env.db->write([classId, payload](SqlContext& ctx) {
        return insert(ctx,
            CheckpointPatch {{}, classId, QStringLiteral("x"), 2024, QDateTime::currentDateTime(),
                CheckpointKind::manual, {}, payload});
    }));
}

// A class with one subject, a points exam (total 20) and one student.
struct PointsClass {
    std::int64_t classId, studentId, subjectId, examId;
};

// Builds the class top down, because each step needs an id from an earlier one: subject from
// class, track from subject, exam from track. The exam is switched to points last, with 20 as its
// total, so setPoints can be used on it.
PointsClass pointsClass(ClassDataEnv& env)
{
    PointsClass c {};
    c.classId = await(env.classes->create(QStringLiteral("8c"), 2024));
    c.studentId = await(
        env.students->create(c.classId, {QStringLiteral("Lea"), QStringLiteral("Koch"), QStringLiteral("seed"), {}}));
    c.subjectId = await(env.subjects->createSubject(c.classId, QStringLiteral("Physik")));
    const auto trackId = await(env.subjects->createTrack(c.subjectId, QStringLiteral("Schriftlich"), 2));
    c.examId = await(env.exams->create(trackId, day(2024, 10, 1), QStringLiteral("1")));
    await(env.exams->switchToPoints(c.examId, {0.92, 0.81, 0.67, 0.5, 0.3}, 20));
    return c;
}

} // namespace

// Creating a class covers it, reopening ends that coverage, and the first edit afterwards stores
// one sessionStart checkpoint. Two classes are used to show that coverage is tracked per class.
TEST(ClassWriter, SessionStartIsTakenOncePerClassAndPerDatabaseObject)
{
    ClassDataEnv env;
    const auto a = await(env.classes->create(QStringLiteral("6a"), 2024));
    const auto b = await(env.classes->create(QStringLiteral("6b"), 2024));
    // New classes are covered: editing them right away stores nothing.
    await(env.classes->update(a, {QStringLiteral("6a neu"), 2024, day(2025, 2, 1)}));
    EXPECT_EQ(env.count("checkpoints"), 0);

    // Coverage does not survive reopening, so from here on class a counts as not yet edited,
    // although its rows are unchanged.
    env.reopen();
    EXPECT_FALSE(await(env.writer->isCovered(a)));
    await(env.classes->update(a, {QStringLiteral("6a zwei"), 2024, day(2025, 2, 1)}));
    // A second edit in the same session: a is already covered by the update before it, so the
    // count below stays at 1.
    await(env.subjects->createSubject(a, QStringLiteral("Kunst")));
    EXPECT_EQ(env.checkpointCount(a, CheckpointKind::sessionStart), 1);
    EXPECT_EQ(env.checkpointCount(b), 0);
    // The checkpoint holds the class as it was before the session's first edit.
    const auto first = infos(env, a).front();
    EXPECT_EQ(first.className, "6a neu");
    EXPECT_EQ(ClassSnapshot::decode(payloadOf(env, first.id)).schoolClass.name, "6a neu");
    // The subject Kunst was created after the checkpoint was taken, so it must be missing from the
    // snapshot.
    EXPECT_TRUE(ClassSnapshot::decode(payloadOf(env, first.id)).subjects.isEmpty());

    await(env.subjects->createSubject(b, QStringLiteral("Musik")));
    EXPECT_EQ(env.checkpointCount(b, CheckpointKind::sessionStart), 1);

    // In this third session only a is edited. Its count rises to 2, while b keeps the single
    // checkpoint from the session before.
    env.reopen();
    await(env.classes->update(a, {QStringLiteral("6a drei"), 2024, day(2025, 2, 1)}));
    EXPECT_EQ(env.checkpointCount(a, CheckpointKind::sessionStart), 2);
    EXPECT_EQ(env.checkpointCount(b, CheckpointKind::sessionStart), 1);
}

// The sessionStart checkpoint and the edit that triggers it succeed or fail together. If the
// checkpoint outlived a failed edit, or the class stayed marked as covered, the next successful
// edit would be recorded wrongly.
TEST(ClassWriter, FailedWriteStoresNoCheckpointAndLeavesTheClassUncovered)
{
    ClassDataEnv env;
    const PointsClass c = pointsClass(env);
    env.reopen();
    // Taken after the reopen and before the first edit, so the comparison below would reveal a
    // leftover checkpoint row as well as a changed exam result.
    const QStringList before = env.dump();

    EXPECT_EQ(failureOf(env.exams->setPoints(c.examId, c.studentId, 12.3)), "Invalid points: 12.3");
    EXPECT_EQ(env.dump(), before);
    EXPECT_FALSE(await(env.writer->isCovered(c.classId)));

    // The same call with an accepted value is now the first successful write of the session, so it
    // is the one that stores the checkpoint.
    await(env.exams->setPoints(c.examId, c.studentId, 12.5));
    EXPECT_EQ(env.checkpointCount(c.classId, CheckpointKind::sessionStart), 1);
    EXPECT_TRUE(await(env.writer->isCovered(c.classId)));

    // A class that does not exist fails while its checkpoint is captured.
    EXPECT_EQ(failureOf(env.writer->write(999, [](SqlContext&) { return 1; })), "No class with id 999");
    // The failed capture must not leave the id marked as covered either.
    EXPECT_FALSE(await(env.writer->isCovered(999)));
}

TEST(ClassWriter, WriteQueuedBehindAFailingFirstWriteTakesTheCheckpoint)
{
    ClassDataEnv env;
    const PointsClass c = pointsClass(env);
    env.reopen();
    // Both are queued before either runs: the first covers the class and
    // fails, so the second must take the checkpoint itself.
    auto failing = env.exams->setPoints(c.examId, c.studentId, -1.0);
    // Started without awaiting the call above. Awaiting that one first would let its failure
    // finish before this write is queued, and the case under test would not arise.
    auto succeeding = env.subjects->renameSubject(c.subjectId, QStringLiteral("Chemie"));
    EXPECT_EQ(failureOf(failing), "Invalid points: -1");
    await(succeeding);
    EXPECT_EQ(env.checkpointCount(c.classId, CheckpointKind::sessionStart), 1);
    const auto snapshot = ClassSnapshot::decode(payloadOf(env, infos(env, c.classId).front().id));
    // The old name shows that the checkpoint was taken before the rename, although the rename is
    // the write that stored it.
    EXPECT_EQ(snapshot.subjects.front().name, "Physik");
}

// A value returned by the action comes back from write(), and an exception thrown in it arrives
// with its own type, not just as a generic failure.
TEST(ClassWriter, ActionResultsAndErrorsReachTheCaller)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("9a"), 2024));
    EXPECT_EQ(await(env.writer->write(classId, [](SqlContext&) { return QStringLiteral("done"); })), "done");
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    EXPECT_THROW(await(env.writer->write(classId, [](SqlContext&) -> int { throw std::logic_error("boom"); })),
        std::logic_error);
    // Still covered: the failed write did not add the class, an earlier one did.
    EXPECT_TRUE(await(env.writer->isCovered(classId)));
}

// The limit counts the three automatic kinds together, applies to each class on its own and leaves
// manual checkpoints alone. Ids are collected by group, so the test can check exactly which rows
// survive, not just how many.
TEST(CheckpointService, AutomaticCheckpointsArePrunedToThirtyPerClass)
{
    ClassDataEnv env;
    const auto a = await(env.classes->create(QStringLiteral("A"), 2024));
    const auto b = await(env.classes->create(QStringLiteral("B"), 2024));
    std::vector<std::int64_t> automatic, manual, other;
    const CheckpointKind kinds[]
        = {CheckpointKind::sessionStart, CheckpointKind::beforeRestore, CheckpointKind::beforeDelete};
    // This checkpoint of b is older than all of a's. Pruning that ignored the class would remove
    // it first.
    other.push_back(await(env.checkpoints->create(b, CheckpointKind::sessionStart)));
    for (int i = 0; i < 30; ++i) {
        // The kinds take turns, ten of each over 30 rounds. If the limit applied per kind, the
        // 31st automatic checkpoint below would remove nothing.
        automatic.push_back(await(env.checkpoints->create(a, kinds[i % 3])));
        if (i % 10 == 0)
            manual.push_back(await(env.checkpoints->create(a, CheckpointKind::manual, QStringLiteral("m%1").arg(i))));
    }
    other.push_back(await(env.checkpoints->create(b, CheckpointKind::beforeDelete)));
    // 30 automatic checkpoints plus the manual ones from rounds 0, 10 and 20. Exactly 30 is still
    // within the limit, so nothing has been pruned.
    EXPECT_EQ(env.checkpointCount(a), 33);

    automatic.push_back(await(env.checkpoints->create(a, CheckpointKind::sessionStart)));
    // The 31st automatic checkpoint pushes out the oldest, so the first id is left out of the
    // expected ones.
    std::vector<std::int64_t> expected(automatic.begin() + 1, automatic.end());
    expected.insert(expected.end(), manual.begin(), manual.end());
    std::vector<std::int64_t> remaining;
    for (const auto& info : infos(env, a))
        remaining.push_back(info.id);
    // Both lists are sorted because one is grouped by kind and the other runs newest first; here
    // only the set of ids matters.
    std::sort(expected.begin(), expected.end());
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, expected);
    std::vector<std::int64_t> others;
    for (const auto& info : infos(env, b))
        others.push_back(info.id);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, other);

    // Manual checkpoints never prune.
    for (int i = 0; i < 3; ++i)
        await(env.checkpoints->create(a, CheckpointKind::manual));
    // The 33 rows left after pruning plus the three new manual ones.
    EXPECT_EQ(env.checkpointCount(a), 36);
}

TEST(CheckpointService, PruningBreaksTiesOfTheSameSecondById)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("A"), 2024));
    const QDateTime instant = day(2025, 3, 3);
    // A second service on the same database with a clock that stands still. Every checkpoint it
    // stores has the same time, which leaves the id as the only way to tell older from newer.
    CheckpointService sameSecond(env.db, [instant] { return instant; });
    std::vector<std::int64_t> ids;
    // 32 checkpoints are two more than the limit, so the two lowest ids have to go. The result is
    // compared unsorted below, which also checks the order of the list.
    for (int i = 0; i < 32; ++i)
        ids.push_back(await(sameSecond.create(classId, CheckpointKind::beforeRestore)));
    std::vector<std::int64_t> remaining;
    for (const auto& info : infos(env, classId))
        remaining.push_back(info.id);
    // Newest first: the 30 highest ids.
    EXPECT_EQ(remaining, std::vector<std::int64_t>(ids.rbegin(), ids.rbegin() + 30));
}

TEST(CheckpointService, ListsAClassNewestFirstAndFollowsChanges)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("A"), 2024));
    auto live = env.checkpointRepo->watchForClass(classId);
    // The live query delivers its first result later, so the test waits for data before reading
    // the value. An empty list is a result too, and differs from having no data yet.
    ASSERT_TRUE(waitUntil([&] { return live->value().hasData(); }));
    EXPECT_TRUE(live->value().value().isEmpty());

    const auto first = await(env.checkpointRepo->createManual(classId, QStringLiteral("  Vor den Zeugnissen  ")));
    // A label of nothing but blanks is stored as no label, while the label above only loses the
    // blanks around it.
    const auto second = await(env.checkpointRepo->createManual(classId, QStringLiteral("   ")));
    // Waits for both entries, since the query may report a list with just the first one in
    // between.
    ASSERT_TRUE(waitUntil([&] { return live->value().hasData() && live->value().value().size() == 2; }));
    const auto list = live->value().value();
    EXPECT_EQ(list[0].id, second);
    EXPECT_EQ(list[0].label, std::nullopt);
    EXPECT_EQ(list[0].kind, CheckpointKind::manual);
    EXPECT_EQ(list[1].id, first);
    EXPECT_EQ(list[1].label, std::optional(QStringLiteral("Vor den Zeugnissen")));
    EXPECT_EQ(list[1].className, "A");
    EXPECT_EQ(list[1].startYear, 2024);
    // A manual checkpoint changes nothing about coverage.
    env.reopen();
    // The reopen ended the class's coverage. If createManual went through the covering path of an
    // edit, the class would now be covered and have a sessionStart checkpoint.
    await(env.checkpointRepo->createManual(classId, {}));
    EXPECT_FALSE(await(env.writer->isCovered(classId)));
    EXPECT_EQ(env.checkpointCount(classId, CheckpointKind::sessionStart), 0);

    await(env.checkpointRepo->remove(first));
    // Three manual checkpoints were created and one was removed.
    EXPECT_EQ(env.checkpointCount(classId), 2);
}

// A restore first saves the current state as a beforeRestore checkpoint, and restoring that one
// leads back. Whole snapshots are compared, so a difference anywhere in the captured class data
// fails the test.
TEST(CheckpointService, RestoreOverAnExistingClassCanItselfBeUndone)
{
    ClassDataEnv env;
    const ClassFixture fixture = ClassFixtureBuilder(env.writer, env.checkpoints).build(ClassFixtureSize::small());
    const ClassSnapshot original = env.capture(fixture.classId);
    const auto checkpoint = await(env.checkpointRepo->createManual(fixture.classId, QStringLiteral("Start")));

    // A session of edits (a name beyond ASCII, which the payload carries as
    // UTF-8 both ways).
    env.reopen();
    // The edits cover a changed row, a deleted subject, a changed grade and an added student, so
    // the restore has to put back, remove and overwrite data.
    await(env.students->update(
        fixture.studentIds[1], {QStringLiteral("Jürgen"), QStringLiteral("Weiß 😀"), QStringLiteral("s"), {}}));
    await(env.subjects->deleteSubject(fixture.subjectIds[0]));
    await(env.exams->setGrade(fixture.examIds.back(), fixture.studentIds[0], Grade(1, Tendency::plus)));
    const auto newStudent
        = await(env.students->create(fixture.classId, {QStringLiteral("Ole"), QStringLiteral("Berg"), {}, {}}));
    const ClassSnapshot edited = env.capture(fixture.classId);
    // Counts are compared with these starting values, so the test does not depend on checkpoints
    // the fixture brings along.
    const auto beforeRestoreCount = env.checkpointCount(fixture.classId, CheckpointKind::beforeRestore);
    const auto sessionStarts = env.checkpointCount(fixture.classId, CheckpointKind::sessionStart);

    // Ends the coverage from the edits. Otherwise the later check that a restored class is covered
    // would pass without the restore having done anything for it.
    env.reopen();
    EXPECT_EQ(await(env.checkpointRepo->restore(checkpoint)), fixture.classId);
    EXPECT_EQ(env.capture(fixture.classId), original);
    // The student added after the checkpoint must be gone from the table, not just absent from the
    // class.
    EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM students WHERE id = ?1", newStudent), 0);
    EXPECT_EQ(env.checkpointCount(fixture.classId, CheckpointKind::beforeRestore), beforeRestoreCount + 1);
    EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM checkpoints WHERE id = ?1", checkpoint), 1);
    // The restored class is covered: its next edit stores no sessionStart.
    await(env.classes->update(fixture.classId, {QStringLiteral("7b"), 2024, day(2025, 2, 1)}));
    EXPECT_EQ(env.checkpointCount(fixture.classId, CheckpointKind::sessionStart), sessionStarts);

    // Restoring the beforeRestore checkpoint brings back the edited state.
    std::int64_t beforeRestore = 0;
    // The list runs newest first, so the first match is the checkpoint the restore has just
    // stored, even if older ones of that kind exist.
    for (const auto& info : infos(env, fixture.classId)) {
        if (info.kind == CheckpointKind::beforeRestore) {
            beforeRestore = info.id;
            break;
        }
    }
    ASSERT_NE(beforeRestore, 0);
    // The edited state was captured before the class was renamed to 7b above, so this restore also
    // has to undo that update.
    await(env.checkpointRepo->restore(beforeRestore));
    EXPECT_EQ(env.capture(fixture.classId), edited);
}

// Deleting a class stores a beforeDelete checkpoint that outlives the class's rows. The deleted
// class is listed through it and can be rebuilt from it under the same ids, while a second class
// stays untouched.
TEST(CheckpointService, DeletedClassIsListedAndComesBackWithItsOldIds)
{
    ClassDataEnv env;
    ClassFixtureBuilder builder(env.writer, env.checkpoints);
    ClassFixtureSize size = ClassFixtureSize::small();
    // Without checkpoints from the fixture, the exact counts below come from this test's own
    // steps.
    size.checkpoints = 0;
    size.name = QStringLiteral("5a");
    const ClassFixture a = builder.build(size);
    size.name = QStringLiteral("5b");
    const ClassFixture b = builder.build(size);
    const ClassSnapshot before = env.capture(a.classId);
    await(env.checkpointRepo->createManual(a.classId, QStringLiteral("alt")));

    auto deleted = env.checkpointRepo->watchDeletedClasses();
    ASSERT_TRUE(waitUntil([&] { return deleted->value().hasData(); }));
    // Class a already has a manual checkpoint, but a class that still exists must not be listed as
    // deleted.
    EXPECT_TRUE(deleted->value().value().isEmpty());

    await(env.classes->remove(a.classId));
    EXPECT_EQ(env.checkpointCount(a.classId, CheckpointKind::beforeDelete), 1);
    EXPECT_EQ(env.checkpointCount(a.classId), 2); // the manual one stays
    EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM students WHERE class_id = ?1", a.classId), 0);
    EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM subjects WHERE class_id = ?1", a.classId), 0);
    // Only b's rows are left in the child tables.
    EXPECT_EQ(env.count("exams"), b.examIds.size());
    // The fixture gives each student an entry in each exam, so b's share is the product of the two
    // counts.
    EXPECT_EQ(env.count("grade_entries"), b.examIds.size() * b.studentIds.size());
    // These rows reach their class through the subject. The total equals b's share only if no row
    // of a, and no row without a subject, is left.
    EXPECT_EQ(env.count("term_grades"),
        scalar(env.database(),
            "SELECT count(*) FROM term_grades WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
            b.classId));
    ASSERT_TRUE(waitUntil([&] { return deleted->value().hasData() && deleted->value().value().size() == 1; }));
    const CheckpointInfo listed = deleted->value().value().front();
    EXPECT_EQ(listed.classId, a.classId);
    EXPECT_EQ(listed.kind, CheckpointKind::beforeDelete);
    EXPECT_EQ(listed.className, "5a");

    await(env.classes->remove(b.classId));
    ASSERT_TRUE(waitUntil([&] { return deleted->value().hasData() && deleted->value().value().size() == 2; }));
    EXPECT_EQ(deleted->value().value()[0].classId, b.classId); // most recently deleted first
    EXPECT_EQ(deleted->value().value()[1].classId, a.classId);

    // The restore returns the class id, which must be the old one and not a newly assigned id.
    EXPECT_EQ(await(env.checkpointRepo->restore(listed.id)), a.classId);
    EXPECT_EQ(env.capture(a.classId), before);
    // The class did not exist at the time of the restore, so there was no current state to save
    // first.
    EXPECT_EQ(env.checkpointCount(a.classId, CheckpointKind::beforeRestore), 0);
    // With a back in place the list shrinks again without a new query.
    ASSERT_TRUE(waitUntil([&] { return deleted->value().hasData() && deleted->value().value().size() == 1; }));
    EXPECT_EQ(deleted->value().value()[0].classId, b.classId);
}

// A restore either completes or leaves the database as it was. First come checkpoints that cannot
// be used at all, then a fault in the middle of a valid restore.
TEST(CheckpointService, FailedRestoreChangesNothing)
{
    ClassDataEnv env;
    const ClassFixture fixture = ClassFixtureBuilder(env.writer, env.checkpoints).build(ClassFixtureSize::small());
    const auto checkpoint = await(env.checkpointRepo->createManual(fixture.classId, {}));
    // Makes the current state differ from the checkpoint, so a restore that got partway would show
    // up in the dump.
    await(env.exams->setAbsent(fixture.examIds[0], fixture.studentIds[0], true));
    // The broken payloads start from a real one with a single thing changed, so each fails for the
    // reason under test and not for some other defect.
    Json later = Json::parse(payloadOf(env, checkpoint).toStdString());
    later["format"] = 3;
    Json badEnum = Json::parse(payloadOf(env, checkpoint).toStdString());
    badEnum["gradeEntries"][0]["state"] = "lost";
    const QString valid = payloadOf(env, checkpoint);
    // Each id is paired with text its error must contain. Cutting ten characters off the end
    // leaves JSON that no longer parses, and the last id has no row at all.
    const std::vector<std::pair<std::int64_t, std::string>> broken = {
        {storeCheckpoint(env, fixture.classId, QString::fromStdString(later.dump())), "Unknown checkpoint format 3"},
        {storeCheckpoint(env, fixture.classId, QString::fromStdString(badEnum.dump())),
            "Invalid GradeEntry field \"state\""},
        {storeCheckpoint(env, fixture.classId, valid.left(valid.size() - 10)), "Invalid checkpoint payload"},
        {12345, "No checkpoint with id 12345"},
    };
    // Ends coverage, so the later check that the class is uncovered says something about the
    // failed restores. The dump is taken after the broken checkpoints were stored and therefore
    // includes them.
    env.reopen();
    const QStringList before = env.dump();
    for (const auto& [id, message] : broken) {
        EXPECT_NE(failureOf(env.checkpointRepo->restore(id)).find(message), std::string::npos) << message;
        EXPECT_EQ(env.dump(), before) << message;
    }

    // A fault after the class was checkpointed and deleted, while its rows
    // are inserted again: the class keeps its current state and no
    // beforeRestore checkpoint remains.
    injectFault(
        env.database(), "BEFORE INSERT ON grade_entries WHEN NEW.exam_id = " + std::to_string(fixture.examIds.back()));
    // The fault is limited to entries of the last exam, and this checkpoint is valid, so the
    // restore gets past decoding before it is stopped.
    EXPECT_THAT(failureOf(env.checkpointRepo->restore(checkpoint)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    EXPECT_FALSE(await(env.writer->isCovered(fixture.classId)));
    clearFault(env.database());
    // The same restore succeeds once the fault is cleared. The count of 1 shows that the failed
    // attempts left no beforeRestore checkpoint behind.
    await(env.checkpointRepo->restore(checkpoint));
    EXPECT_EQ(env.checkpointCount(fixture.classId, CheckpointKind::beforeRestore), 1);
}

// Pruning during a restore must spare the checkpoint being restored, even when it is the oldest
// and the limit would remove it.
TEST(CheckpointService, RestoringTheOldestOfThirtyAutomaticCheckpointsKeepsIt)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("A"), 2024));
    await(env.students->create(classId, {QStringLiteral("Lea"), QStringLiteral("Koch"), QStringLiteral("s"), {}}));
    const ClassSnapshot first = env.capture(classId);
    const CheckpointKind kinds[]
        = {CheckpointKind::sessionStart, CheckpointKind::beforeRestore, CheckpointKind::beforeDelete};
    std::vector<std::int64_t> automatic;
    // This checkpoint holds Lea alone. Ole is added next, so the other 29 hold two students, and
    // the restored state can be told apart from the current one.
    automatic.push_back(await(env.checkpoints->create(classId, CheckpointKind::sessionStart)));
    await(env.students->create(classId, {QStringLiteral("Ole"), QStringLiteral("Berg"), QStringLiteral("t"), {}}));
    // Starts at 1 because the first automatic checkpoint already exists. The total lands exactly
    // on the limit, with nothing pruned yet.
    for (int i = 1; i < CheckpointService::maxAutomaticPerClass; ++i)
        automatic.push_back(await(env.checkpoints->create(classId, kinds[i % 3])));
    ASSERT_EQ(env.checkpointCount(classId), CheckpointService::maxAutomaticPerClass);

    // The restore stores a beforeRestore checkpoint of the current state,
    // which makes 31 automatic ones; the oldest is the one being restored.
    EXPECT_EQ(await(env.checkpointRepo->restore(automatic.front())), classId);
    EXPECT_EQ(env.capture(classId), first);
    // Together with the loop below this shows that 31 automatic checkpoints remain, one above the
    // limit: the spared checkpoint is not replaced by pruning the next oldest.
    EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM checkpoints WHERE id = ?1", automatic.front()), 1);
    // The newest ones are all still there, the new beforeRestore among them.
    for (std::size_t i = 1; i < automatic.size(); ++i)
        EXPECT_EQ(scalar(env.database(), "SELECT count(*) FROM checkpoints WHERE id = ?1", automatic[i]), 1) << i;
    const auto newest = infos(env, classId).front();
    EXPECT_EQ(newest.kind, CheckpointKind::beforeRestore);
    // Two students, so the new checkpoint holds the state before the restore and not the restored
    // one.
    EXPECT_EQ(ClassSnapshot::decode(payloadOf(env, newest.id)).students.size(), 2);
}

// A kind that is not in the enum must not make a checkpoint disappear or fail to load. It is
// reported with an empty kind and its stored text in kindName.
TEST(CheckpointService, KindUnknownToThisVersionIsListedWithItsIdentifier)
{
    ClassDataEnv env;
    const auto classId = await(env.classes->create(QStringLiteral("A"), 2024));
    const auto manual = await(env.checkpointRepo->createManual(classId, QStringLiteral("Ferien")));
    const auto nightly = await(env.checkpointRepo->createManual(classId, {}));
    // Written with plain SQL because CheckpointKind has no value for this text.
    exec(env.database(), "UPDATE checkpoints SET kind = 'nightly' WHERE id = ?1", nightly);

    const auto listed = infos(env, classId);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, nightly);
    EXPECT_EQ(listed[0].kind, std::nullopt);
    EXPECT_EQ(listed[0].kindName, QStringLiteral("nightly"));
    EXPECT_EQ(listed[1].id, manual);
    EXPECT_EQ(listed[1].kind, CheckpointKind::manual);
    EXPECT_EQ(listed[1].kindName, QStringLiteral("manual"));

    // A deleted class whose newest checkpoint has such a kind is listed by
    // it, and that checkpoint restores like any other.
    await(env.classes->remove(classId));
    // Deleting the class stored a beforeDelete checkpoint, its newest one. Renaming its kind shows
    // that the list of deleted classes does not depend on finding beforeDelete.
    exec(env.database(), "UPDATE checkpoints SET kind = 'archived' WHERE kind = 'beforeDelete'");
    const auto deleted = await(env.db->run([](SqlContext& ctx) { return CheckpointService::readDeletedClasses(ctx); }));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].classId, classId);
    EXPECT_EQ(deleted[0].kind, std::nullopt);
    EXPECT_EQ(deleted[0].kindName, QStringLiteral("archived"));
    EXPECT_EQ(await(env.checkpointRepo->restore(deleted[0].id)), classId);
    // The class is back as a single row, restored from a checkpoint whose kind is unknown.
    EXPECT_EQ(env.count("school_classes"), 1);
}
