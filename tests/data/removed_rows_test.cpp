// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/picture_cleanup.h"
#include "data/errors.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// A class as the teacher keeps it: two of them (the other one must stay as
// it is), a student with a picture reference and term grades, points and
// direct exams with absences, and as many automatic checkpoints as are kept,
// so that the checkpoint a class deletion stores prunes the oldest one.
class RemovedRowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ClassFixtureSize size = ClassFixtureSize::small();
        size.checkpoints = 2 * CheckpointService::maxAutomaticPerClass; // every other one is automatic
        fixture = ClassFixtureBuilder(env.services).build(size);
        ClassFixtureSize otherSize = ClassFixtureSize::small();
        otherSize.name = QStringLiteral("8a");
        other = ClassFixtureBuilder(env.services).build(otherSize);

        graded = scalar(env.database(), "SELECT student_id FROM term_grades ORDER BY rowid LIMIT 1");
        const Student student = readStudentRow(graded);
        await(env.students->update(graded,
            StudentFields {student.firstName, student.lastName, student.avatarSeed, QStringLiteral("bild.jpg")}));
    }

    Student readStudentRow(std::int64_t id)
    {
        return await(env.db->run([id](SqlContext& ctx) {
            Statement st = ctx.prepare(std::string("SELECT ") + Student::columns + " FROM students WHERE id = ?1");
            st.bind(1, id);
            st.step();
            return Student::read(st);
        }));
    }

    ClassDataEnv env;
    ClassFixture fixture;
    ClassFixture other;
    std::int64_t graded = 0;
};

struct Deletion {
    const char* name;
    std::function<QFuture<RemovedRows>(ClassDataEnv&, const ClassFixture&, std::int64_t graded)> remove;
    std::function<QFuture<void>(ClassDataEnv&, const RemovedRows&)> restore;
};

const Deletion deletions[] = {
    {"student",
        [](ClassDataEnv& env, const ClassFixture&, std::int64_t graded) { return env.students->remove(graded); },
        [](ClassDataEnv& env, const RemovedRows& rows) { return env.students->restoreRemoved(rows); }},
    {"exam",
        [](ClassDataEnv& env, const ClassFixture& f, std::int64_t) { return env.exams->remove(f.examIds.first()); },
        [](ClassDataEnv& env, const RemovedRows& rows) { return env.exams->restoreRemoved(rows); }},
    {"track",
        [](ClassDataEnv& env, const ClassFixture& f, std::int64_t) {
            return env.subjects->deleteTrack(f.trackIds.first());
        },
        [](ClassDataEnv& env, const RemovedRows& rows) { return env.subjects->restoreRemoved(rows); }},
    {"subject",
        [](ClassDataEnv& env, const ClassFixture&, std::int64_t graded) {
            // The subject of the student's term grade: term grades go with it.
            return env.subjects->deleteSubject(
                scalar(env.database(), "SELECT subject_id FROM term_grades WHERE student_id = ?1 LIMIT 1", graded));
        },
        [](ClassDataEnv& env, const RemovedRows& rows) { return env.subjects->restoreRemoved(rows); }},
    {"class", [](ClassDataEnv& env, const ClassFixture& f, std::int64_t) { return env.classes->remove(f.classId); },
        [](ClassDataEnv& env, const RemovedRows& rows) { return env.classes->restoreRemoved(rows); }},
};

// The checkpoints' row of sqlite_sequence: ids are never handed out twice,
// so the one the class deletion's checkpoint took stays used.
bool isCheckpointSequence(const QString& row)
{
    return row.startsWith(QStringLiteral("sqlite_sequence|checkpoints|"));
}

} // namespace

TEST_F(RemovedRowsTest, UndoPutsBackExactlyWhatTheDeletionRemoved)
{
    for (const Deletion& deletion : deletions) {
        SCOPED_TRACE(deletion.name);
        const QStringList before = env.dump();
        const std::int64_t checkpointSequence
            = scalar(env.database(), "SELECT seq FROM sqlite_sequence WHERE name = 'checkpoints'");

        const RemovedRows rows = await(deletion.remove(env, fixture, graded));
        ASSERT_NE(env.dump(), before);
        await(deletion.restore(env, rows));

        QStringList after = env.dump();
        if (rows.schoolClass) {
            // The deletion stored a checkpoint, so one id is used up.
            EXPECT_EQ(scalar(env.database(), "SELECT seq FROM sqlite_sequence WHERE name = 'checkpoints'"),
                checkpointSequence + 1);
            after.removeIf(isCheckpointSequence);
            QStringList expected = before;
            expected.removeIf(isCheckpointSequence);
            EXPECT_EQ(after, expected);
            EXPECT_FALSE(rows.prunedCheckpoints.isEmpty());
        } else {
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_TRUE(
        await(env.db->run([](SqlContext& ctx) { return CheckpointService::readDeletedClasses(ctx); })).isEmpty());
}

TEST_F(RemovedRowsTest, UndoFailsAndWritesNothingWhenWhatItHangsFromIsGone)
{
    // Each case deletes something from a class of its own, then changes the
    // data so that the deletion cannot be taken back; it answers the undo
    // and the error it must end with.
    struct Prepared {
        std::function<QFuture<void>()> undo;
        std::string error;
    };
    struct Case {
        const char* name;
        std::function<Prepared(ClassDataEnv&, const ClassFixture&)> prepare;
    };
    const Case cases[] = {
        {"student of a deleted class",
            [](ClassDataEnv& env, const ClassFixture& f) {
                const RemovedRows rows = await(env.students->remove(f.studentIds.first()));
                await(env.classes->remove(f.classId));
                return Prepared {[&env, rows] { return env.students->restoreRemoved(rows); },
                    "No class with id " + std::to_string(f.classId)};
            }},
        {"exam of a deleted track",
            [](ClassDataEnv& env, const ClassFixture& f) {
                const RemovedRows rows = await(env.exams->remove(f.examIds.first()));
                await(env.subjects->deleteTrack(f.trackIds.first()));
                return Prepared {[&env, rows] { return env.exams->restoreRemoved(rows); },
                    "No track with id " + std::to_string(f.trackIds.first())};
            }},
        {"exam of a student deleted since",
            [](ClassDataEnv& env, const ClassFixture& f) {
                const RemovedRows rows = await(env.exams->remove(f.examIds.first()));
                const std::int64_t student = rows.gradeEntries.first().studentId;
                await(env.students->remove(student));
                return Prepared {[&env, rows] { return env.exams->restoreRemoved(rows); },
                    "No student with id " + std::to_string(student)};
            }},
        {"class restored from its checkpoint meanwhile",
            [](ClassDataEnv& env, const ClassFixture& f) {
                const RemovedRows rows = await(env.classes->remove(f.classId));
                await(env.checkpoints->restore(*rows.storedCheckpoint));
                return Prepared {[&env, rows] { return env.classes->restoreRemoved(rows); },
                    "Class " + std::to_string(f.classId) + " exists already"};
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassFixture own = ClassFixtureBuilder(env.services).build(ClassFixtureSize::small());
        const Prepared prepared = c.prepare(env, own);
        const QStringList before = env.dump();
        EXPECT_EQ(failureOf(prepared.undo()), prepared.error);
        EXPECT_EQ(env.dump(), before);
    }
}

TEST_F(RemovedRowsTest, ADeletedStudentsPictureOutlivesTheCleanUpUntilTheUndo)
{
    // The picture of an earlier session (not imported by this process) and a
    // class not yet changed in this one.
    const PictureStore store(env.dir.file(QStringLiteral("pictures")));
    ASSERT_TRUE(QDir().mkpath(store.directory()));
    QFile file(store.file(QStringLiteral("bild.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    env.reopen();

    const RemovedRows rows = await(env.students->remove(graded));
    await(collectUnreferencedPictures(store, env.db));
    EXPECT_TRUE(QFile::exists(store.file(QStringLiteral("bild.jpg"))));

    await(env.students->restoreRemoved(rows));
    EXPECT_EQ(readStudentRow(graded).picture, QStringLiteral("bild.jpg"));
    await(collectUnreferencedPictures(store, env.db));
    EXPECT_TRUE(QFile::exists(store.file(QStringLiteral("bild.jpg"))));
}
