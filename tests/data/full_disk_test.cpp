// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk while the teacher works: the write fails with the database's
// disk error, nothing half-written stays behind, everything committed
// before reads back unchanged (also after reopening the file), and once
// there is room again the same write goes through.

#include "testkit/class_data_env.h"
#include "testkit/file_size_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testing::HasSubstr;
using testkit::ClassDataEnv;
using testkit::day;

struct Graded {
    std::int64_t classId, studentId, examId;
};

// A class whose points exam already has a result and a manual checkpoint.
Graded gradedClass(ClassDataEnv& env)
{
    Graded c {};
    c.classId = await(env.classes->create(QStringLiteral("9a"), 2025));
    c.studentId = await(
        env.students->create(c.classId, {QStringLiteral("Mia"), QStringLiteral("Berg"), QStringLiteral("seed"), {}}));
    const auto subjectId = await(env.subjects->createSubject(c.classId, QStringLiteral("Chemie")));
    const auto trackId = await(env.subjects->createTrack(subjectId, QStringLiteral("Schriftlich"), 1));
    c.examId = await(env.exams->create(trackId, day(2025, 11, 3), QStringLiteral("1")));
    await(env.exams->switchToPoints(c.examId, {0.92, 0.81, 0.67, 0.5, 0.3}, 20));
    await(env.exams->setPoints(c.examId, c.studentId, 14));
    await(env.checkpoints->create(c.classId, CheckpointKind::manual, QStringLiteral("Vor der Konferenz")));
    return c;
}

TEST(FullDisk, GradeWriteAndCheckpointFailAndLeaveTheCommittedDataAsItWas)
{
    struct Case {
        const char* name;
        std::function<QFuture<void>(ClassDataEnv&, const Graded&)> write;
    };
    const Case cases[] = {
        {"grade write",
            [](ClassDataEnv& env, const Graded& c) { return env.exams->setPoints(c.examId, c.studentId, 17.5); }},
        {"checkpoint",
            [](ClassDataEnv& env, const Graded& c) {
                return env.checkpoints->create(c.classId, CheckpointKind::manual, QStringLiteral("Nachher"))
                    .then([](std::int64_t) {});
            }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ClassDataEnv env;
        const Graded c = gradedClass(env);
        const QStringList before = env.dump();

        std::string failure;
        {
            // Not one more block fits on the disk: the rollback journal cannot
            // be written, nor can any page beyond the first.
            const testkit::FileSizeLimit full(4 * 1024);
            failure = failureOf(test.write(env, c));
        }
        EXPECT_THAT(failure, HasSubstr("disk")) << failure;
        EXPECT_EQ(env.dump(), before);
        env.reopen();
        EXPECT_EQ(env.dump(), before);
        EXPECT_EQ(testkit::text(env.database(), "PRAGMA integrity_check"), "ok");

        // With room again the same write succeeds.
        await(test.write(env, c));
        EXPECT_NE(env.dump(), before);
    }
}

} // namespace
} // namespace kladdora
