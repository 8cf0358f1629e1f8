// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "testkit/class_data_env.h"
#include "testkit/qstring_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::ClassDataEnv;

// Students written in one batch, on a real database file.
class StudentBatchTest : public testing::Test {
protected:
    void SetUp() override { classId = await(env.classes->create(QStringLiteral("7a"), 2024)); }

    QList<Student> stored() { return env.capture(classId).students; }

    static StudentFields named(const char* first, const char* last, const char* seed)
    {
        return {QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(seed), std::nullopt};
    }

    ClassDataEnv env;
    std::int64_t classId = 0;
};

TEST_F(StudentBatchTest, CreatesEveryStudentInOrder)
{
    // Opened again, as on another day: the class was not created in this
    // session, so its first change keeps its state before.
    env.reopen();
    const QList<std::int64_t> ids = await(env.students->createMany(classId,
        {named("Jan", "van der Berg", "seed00000001"), named("Anna-Lena", "Müller-Lüdenscheidt", "seed00000002")}));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_LT(ids[0], ids[1]);

    const QList<Student> students = stored();
    ASSERT_EQ(students.size(), 2);
    for (const Student& student : students) {
        const bool jan = student.id == ids[0];
        EXPECT_EQ(student.firstName, jan ? QStringLiteral("Jan") : QStringLiteral("Anna-Lena"));
        EXPECT_EQ(student.lastName, jan ? QStringLiteral("van der Berg") : QStringLiteral("Müller-Lüdenscheidt"));
        EXPECT_EQ(student.avatarSeed, jan ? QStringLiteral("seed00000001") : QStringLiteral("seed00000002"));
        EXPECT_EQ(student.picture, std::nullopt);
        EXPECT_TRUE(student.active);
        EXPECT_EQ(student.classId, classId);
    }
    EXPECT_EQ(env.checkpointCount(classId, CheckpointKind::sessionStart), 1);

    // Nothing to write writes nothing, not even a checkpoint.
    EXPECT_TRUE(await(env.students->createMany(classId, {})).isEmpty());
    EXPECT_EQ(env.count("students"), 2);
}

TEST_F(StudentBatchTest, OneBadStudentKeepsTheWholeBatchOut)
{
    await(env.students->create(classId, named("Anna", "Arndt", "seed00000000")));
    const QStringList before = env.dump();
    const StudentFields good = named("Ben", "Bode", "seed00000001");
    const struct {
        const char* what;
        StudentFields bad;
    } cases[] = {
        {"blank first name", named("  ", "Cakir", "seed00000002")},
        {"empty last name", named("Cem", "", "seed00000002")},
        {"no seed", named("Cem", "Cakir", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(await(env.students->createMany(classId, {good, c.bad, good})), InvalidDataError);
        EXPECT_EQ(env.dump(), before);
    }

    // A refusal by the database half-way through undoes the students
    // already inserted.
    testkit::injectFault(env.database(), "BEFORE INSERT ON students WHEN NEW.last_name = 'Cakir'");
    EXPECT_THAT(failureOf(env.students->createMany(classId, {good, named("Cem", "Cakir", "seed00000002"), good})),
        testing::StartsWith("injected fault"));
    testkit::clearFault(env.database());
    EXPECT_EQ(env.dump(), before);

    // And a class that does not exist takes no one.
    EXPECT_ANY_THROW(await(env.students->createMany(999, {good})));
    EXPECT_EQ(env.dump(), before);
}

} // namespace
} // namespace kladdora
