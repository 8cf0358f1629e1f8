// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "testkit/class_data_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Keeps the order of the input and sorts nothing, so comparing the result with a literal list
// checks the order in which the classes were delivered as well as their names.
QList<QString> names(const QList<SchoolClass>& classes)
{
    QList<QString> out;
    for (const auto& c : classes)
        out << c.name;
    return out;
}

QList<QString> lastNames(const QList<Student>& students)
{
    QList<QString> out;
    for (const auto& s : students)
        out << s.lastName;
    return out;
}

// The avatar seed is "seed" plus the first four characters of the last name, so "Arndt" gives
// "seedArnd"; a shorter name is used whole, "Y" giving "seedY". Without a third argument the
// student has no picture.
StudentFields student(const char* first, const char* last, std::optional<QString> picture = std::nullopt)
{
    return {QString::fromUtf8(first), QString::fromUtf8(last), QStringLiteral("seed") + QString::fromUtf8(last).left(4),
        picture};
}

} // namespace

TEST(ClassRepository, CreateStoresTheDefaultSecondHalfAndCoversTheClass)
{
    ClassDataEnv env;
    // The default is 1 February of the year after the start year: 2024 gives 2025-02-01. It is
    // checked here on the function itself and below on the stored row, since create() is given no
    // date.
    EXPECT_EQ(ClassRepository::defaultSecondHalfStart(2024), day(2025, 2, 1));
    const auto before = QDateTime::currentSecsSinceEpoch();
    const auto id = await(env.classes->create(QStringLiteral(" 5a "), 2024));
    const SchoolClass stored = env.capture(id).schoolClass;
    EXPECT_EQ(stored.name, " 5a "); // stored as given
    EXPECT_EQ(stored.startYear, 2024);
    EXPECT_EQ(stored.secondHalfStart, day(2025, 2, 1));
    EXPECT_EQ(stored.secondHalfStart.time(), QTime(0, 0));
    EXPECT_GE(stored.createdAt.toSecsSinceEpoch(), before);

    // The class was created in this same session, which is why the edit adds no checkpoint. The
    // creation time is not among the values passed and has to survive the update.
    await(env.classes->update(id, {QStringLiteral("5b"), 2025, day(2026, 1, 30)}));
    EXPECT_EQ(env.count("checkpoints"), 0);
    const SchoolClass updated = env.capture(id).schoolClass;
    EXPECT_EQ(updated.name, "5b");
    EXPECT_EQ(updated.startYear, 2025);
    EXPECT_EQ(updated.secondHalfStart, day(2026, 1, 30));
    EXPECT_EQ(updated.createdAt, stored.createdAt);
}

TEST(ClassRepository, UpdateOfAMissingClassFails)
{
    ClassDataEnv env;
    // Creating and removing a class yields an id that was valid once, and the dump is taken after
    // the removal, so whatever the removal itself wrote is already part of the expected state.
    const auto id = await(env.classes->create(QStringLiteral("5a"), 2024));
    await(env.classes->remove(id));
    // Still covered from its creation, so no checkpoint capture fails here:
    // the update itself must notice that there is no class.
    const QStringList before = env.dump();
    EXPECT_EQ(failureOf(env.classes->update(id, {QStringLiteral("x"), 2024, day(2025, 2, 1)})),
        "No class with id " + std::to_string(id));
    EXPECT_EQ(env.dump(), before);
}

TEST(ClassRepository, WatchAllOrdersByYearDescendingThenByName)
{
    ClassDataEnv env;
    // Watching starts while there are no classes, so the four that follow have to arrive through
    // updates of the live query. They are created in an order that differs from the expected one.
    auto live = env.classes->watchAll();
    for (const auto& [name, year] :
        {std::pair("b", 2024), std::pair("5a", 2024), std::pair("Z", 2024), std::pair("10c", 2025)})
        await(env.classes->create(QString::fromUtf8(name), year));
    // Earlier results may hold fewer classes, so the wait is for the full four and not for the
    // first data to arrive.
    ASSERT_TRUE(waitUntil([&] { return live->value().hasData() && live->value().value().size() == 4; }));
    // The 2025 class leads although it was created last. Within 2024 the names compare
    // case-sensitively: "Z" comes before "b", where an order ignoring case would give "5a", "b",
    // "Z".
    EXPECT_EQ(names(live->value().value()), (QList<QString> {"10c", "5a", "Z", "b"}));

    const auto id = live->value().value().front().id;
    auto one = env.classes->watch(id);
    // Two layers are tested: hasData() says that the query has answered, has_value() that the
    // class exists. After the removal the watch delivers data holding an empty optional, not an
    // error.
    ASSERT_TRUE(waitUntil([&] { return one->value().hasData() && one->value().value().has_value(); }));
    await(env.classes->remove(id));
    ASSERT_TRUE(waitUntil([&] { return one->value().hasData() && !one->value().value().has_value(); }));
}

TEST(ClassRepository, DuplicateCopiesActiveStudentsAndTheStructureOnly)
{
    ClassDataEnv env;
    const auto source = await(env.classes->create(QStringLiteral("7a"), 2024));
    const auto anna = await(env.students->create(source, student("Anna", "Arndt", QStringLiteral("anna.jpg"))));
    await(env.students->create(source, student("Ben", "Bode")));
    // The student to be left out is created last and also sorts last by name. That keeps the two
    // active students at the same indexes in both snapshots, which the pairwise comparison below
    // depends on.
    const auto gone = await(env.students->create(source, student("Cem", "Cakir")));
    await(env.students->setActive(gone, false));
    const auto math = await(env.subjects->createSubject(source, QStringLiteral("Mathematik")));
    const auto german = await(env.subjects->createSubject(source, QStringLiteral("Deutsch")));
    const auto written = await(env.subjects->createTrack(math, QStringLiteral("Schriftlich"), 2));
    await(env.subjects->createTrack(math, QStringLiteral("Mündlich"), 1));
    await(env.subjects->createTrack(german, QStringLiteral("Schriftlich"), 1.5));
    // Moving the second subject makes the positions differ from the order of creation, so a copy
    // that numbered its subjects afresh by id would fail the position check.
    await(env.subjects->moveSubject(german, -1));
    // The exam, its grade and the term grade exist so that the three isEmpty() checks on the copy
    // have something to catch.
    const auto exam = await(env.exams->create(written, day(2024, 11, 5), QStringLiteral("1")));
    await(env.exams->setGrade(exam, anna, Grade(2)));
    await(env.exams->setTermGrade(source, anna, math, Term::midterm, 2));
    env.reopen(); // so a checkpoint of the source would show
    const ClassSnapshot sourceBefore = env.capture(source);

    const auto copy = await(env.classes->duplicate(source, QStringLiteral("8a"), 2025));
    EXPECT_EQ(env.capture(source), sourceBefore);
    // Duplicating reads the source without changing it, so even a source no longer covered since
    // the reopen gets no checkpoint.
    EXPECT_EQ(env.count("checkpoints"), 0);

    const ClassSnapshot s = env.capture(copy);
    EXPECT_EQ(s.schoolClass.name, "8a");
    EXPECT_EQ(s.schoolClass.startYear, 2025);
    // Derived from the new start year: 2025 gives 2026-02-01, while carrying over the source's
    // date would give 2025-02-01.
    EXPECT_EQ(s.schoolClass.secondHalfStart, day(2026, 2, 1));
    ASSERT_EQ(s.students.size(), 2);
    for (qsizetype i = 0; i < s.students.size(); ++i) {
        const Student& from = sourceBefore.students[i];
        EXPECT_EQ(s.students[i].firstName, from.firstName);
        EXPECT_EQ(s.students[i].lastName, from.lastName);
        EXPECT_EQ(s.students[i].picture, from.picture);
        EXPECT_EQ(s.students[i].avatarSeed, from.avatarSeed);
        EXPECT_TRUE(s.students[i].active);
        EXPECT_FALSE(s.students[i].deactivatedAt);
        EXPECT_NE(s.students[i].id, from.id);
    }
    ASSERT_EQ(s.subjects.size(), 2);
    ASSERT_EQ(s.tracks.size(), 3);
    for (qsizetype i = 0; i < s.subjects.size(); ++i) {
        EXPECT_EQ(s.subjects[i].name, sourceBefore.subjects[i].name);
        EXPECT_EQ(s.subjects[i].position, sourceBefore.subjects[i].position);
    }
    // Ids differ between source and copy, so a track is described by its subject's name, its own
    // name, weight and position. The subject's name is needed because "Schriftlich" occurs under
    // both subjects; sorting makes the comparison independent of the order in the snapshots.
    QList<std::tuple<QString, QString, double, std::int64_t>> copied, original;
    auto describe = [](const ClassSnapshot& snap, auto& out) {
        for (const Track& t : snap.tracks) {
            const auto subject = std::find_if(
                snap.subjects.begin(), snap.subjects.end(), [&](const Subject& x) { return x.id == t.subjectId; });
            out.append({subject->name, t.name, t.weight, t.position});
        }
        std::sort(out.begin(), out.end());
    };
    describe(s, copied);
    describe(sourceBefore, original);
    EXPECT_EQ(copied, original);
    EXPECT_TRUE(s.exams.isEmpty());
    EXPECT_TRUE(s.gradeEntries.isEmpty());
    EXPECT_TRUE(s.termGrades.isEmpty());

    // The copy is covered: its first edit stores no checkpoint.
    await(env.subjects->createSubject(copy, QStringLiteral("Kunst")));
    EXPECT_EQ(env.count("checkpoints"), 0);
}

TEST(ClassRepository, DuplicateOfAMissingClassWritesNothing)
{
    ClassDataEnv env;
    const QStringList before = env.dump();
    EXPECT_EQ(failureOf(env.classes->duplicate(77, QStringLiteral("x"), 2024)), "No class with id 77");
    EXPECT_EQ(env.dump(), before);
}

TEST(ClassRepository, DuplicateAndDeleteAreAllOrNothing)
{
    ClassDataEnv env;
    const auto source = await(env.classes->create(QStringLiteral("7a"), 2024));
    await(env.students->create(source, student("Anna", "Arndt")));
    await(env.students->create(source, student("Ben", "Bode")));
    const auto math = await(env.subjects->createSubject(source, QStringLiteral("Mathematik")));
    await(env.subjects->createTrack(math, QStringLiteral("Schriftlich"), 2));
    await(env.subjects->createTrack(math, QStringLiteral("Mündlich"), 1));
    env.reopen();
    // One dump serves the three failing attempts below. Each has to return the database to exactly
    // this state, which is then the starting point of the next.
    const QStringList before = env.dump();

    // Fails at the second track, after the class, students, subject and one
    // track of the copy were inserted.
    injectFault(env.database(),
        "BEFORE INSERT ON tracks WHEN NEW.subject_id <> " + std::to_string(math) + " AND NEW.name = 'Mündlich'");
    EXPECT_THAT(
        failureOf(env.classes->duplicate(source, QStringLiteral("8a"), 2025)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    clearFault(env.database());

    // Fails at the delete itself, after the beforeDelete checkpoint was stored.
    injectFault(env.database(), "BEFORE DELETE ON school_classes");
    EXPECT_THAT(failureOf(env.classes->remove(source)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    // The trigger has to go before the next fault is set: left in place, it would stop the delete
    // at the class row and the cascade would never reach the tracks.
    clearFault(env.database());

    // Fails in the cascade, halfway through the class's rows.
    injectFault(env.database(), "BEFORE DELETE ON tracks WHEN OLD.name = 'Mündlich'");
    EXPECT_THAT(failureOf(env.classes->remove(source)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    clearFault(env.database());

    await(env.classes->remove(source));
    EXPECT_EQ(env.checkpointCount(source, CheckpointKind::beforeDelete), 1);
    // The count over all kinds is also 1, so the two failed deletes left no checkpoint behind and
    // the successful one stored no second kind beside beforeDelete.
    EXPECT_EQ(env.checkpointCount(source), 1);
    EXPECT_EQ(env.count("students"), 0);
    EXPECT_EQ(env.count("tracks"), 0);
    EXPECT_EQ(failureOf(env.classes->remove(source)), "No class with id " + std::to_string(source));
}

// A class with one student, who has a picture.
class StudentWritesTest : public testing::Test {
protected:
    void SetUp() override
    {
        classId = await(env.classes->create(QStringLiteral("5a"), 2024));
        id = await(env.students->create(classId, student("Anna", "Arndt", QStringLiteral("a.jpg"))));
    }

    // Reads the database anew and returns a copy, so a test has to call it again after a write.
    // The class must still have a student, as front() needs a non-empty list.
    Student stored() { return env.capture(classId).students.front(); }
    void rename()
    {
        // An update replaces all four fields: the empty picture clears "a.jpg" and does not mean
        // "leave as it is".
        await(env.students->update(
            id, {QStringLiteral("Anne"), QStringLiteral("Arnold"), QStringLiteral("other"), std::nullopt}));
    }
    // A term grade in a new subject "Sport".
    void addTermGrade()
    {
        const auto subject = await(env.subjects->createSubject(classId, QStringLiteral("Sport")));
        await(env.exams->setTermGrade(classId, id, subject, Term::finalTerm, 1));
    }

    ClassDataEnv env;
    std::int64_t classId = 0;
    std::int64_t id = 0;
};

TEST_F(StudentWritesTest, CreateAndUpdateStoreTheStudent)
{
    Student s = stored();
    EXPECT_EQ(s.picture, std::optional(QStringLiteral("a.jpg")));
    EXPECT_EQ(s.avatarSeed, "seedArnd");
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.deactivatedAt);

    rename();
    s = stored();
    EXPECT_EQ(s.firstName, "Anne");
    EXPECT_EQ(s.lastName, "Arnold");
    EXPECT_EQ(s.avatarSeed, "other");
    EXPECT_EQ(s.picture, std::nullopt);
}

TEST_F(StudentWritesTest, DeactivatingKeepsGradesAndReactivatingClearsTheTime)
{
    // Renaming first gives the student values other than those from SetUp, so the later check for
    // "Anne" shows that setActive leaves the other fields alone.
    rename();
    addTermGrade();
    // Whole seconds on both sides, so the stored time can be bracketed even when everything
    // happens within the same second.
    const auto before = QDateTime::currentSecsSinceEpoch();
    await(env.students->setActive(id, false));
    Student s = stored();
    EXPECT_FALSE(s.active);
    ASSERT_TRUE(s.deactivatedAt);
    EXPECT_GE(s.deactivatedAt->toSecsSinceEpoch(), before);
    EXPECT_LE(s.deactivatedAt->toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(s.firstName, "Anne");
    EXPECT_EQ(env.count("term_grades"), 1);
    await(env.students->setActive(id, true));
    s = stored();
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.deactivatedAt);
}

// Missing ids fail at the first read; nothing is written.
TEST_F(StudentWritesTest, MissingIdsFailAndWriteNothing)
{
    // Ends the cover the class has from its creation; a checkpoint stored by one of the failing
    // calls would then show up in the dump.
    env.reopen();
    const QStringList snapshotBefore = env.dump();
    EXPECT_EQ(failureOf(env.students->update(999, student("X", "Y"))), "No student with id 999");
    EXPECT_EQ(failureOf(env.students->setActive(999, false)), "No student with id 999");
    EXPECT_EQ(failureOf(env.students->remove(999)), "No student with id 999");
    EXPECT_EQ(failureOf(env.students->create(999, student("X", "Y"))), "No class with id 999");
    EXPECT_EQ(env.dump(), snapshotBefore);
}

TEST_F(StudentWritesTest, RemoveTakesTheTermGradesAlongAfterACheckpoint)
{
    addTermGrade();
    // Without the reopen the class would still be covered from its creation and the removal would
    // store no checkpoint. Removing a student counts as an ordinary edit, hence the kind
    // sessionStart and not beforeDelete.
    env.reopen();
    await(env.students->remove(id));
    EXPECT_EQ(env.count("students"), 0);
    EXPECT_EQ(env.count("term_grades"), 0);
    EXPECT_EQ(env.checkpointCount(classId, CheckpointKind::sessionStart), 1);
}

TEST(StudentRepository, WatchForClassOrdersCaseInsensitively)
{
    ClassDataEnv env;
    const auto a = await(env.classes->create(QStringLiteral("5a"), 2024));
    const auto b = await(env.classes->create(QStringLiteral("5b"), 2024));
    auto live = env.students->watchForClass(a);
    await(env.students->create(a, student("Zoe", "Bert")));
    await(env.students->create(a, student("Ali", "bert")));
    await(env.students->create(a, student("Max", "anna")));
    // "Aaron" would sort first if students of another class got into the list.
    await(env.students->create(b, student("Other", "Aaron")));
    const auto inactive = await(env.students->create(a, student("Eva", "Cramer")));
    await(env.students->setActive(inactive, false));
    // The list already has four students before the deactivation arrives, so the size alone is not
    // enough. Cramer sorts last, which makes back() the student to look at, and the size check
    // before it ensures there is one.
    ASSERT_TRUE(waitUntil([&] {
        return live->value().hasData() && live->value().value().size() == 4 && !live->value().value().back().active;
    }));
    // A case-sensitive order would be "Bert", "Cramer", "anna", "bert". The equal names "bert" and
    // "Bert" are ordered by first name, so Ali precedes Zoe although Zoe was created first. The
    // inactive student stays in the list.
    EXPECT_EQ(lastNames(live->value().value()), (QList<QString> {"anna", "bert", "Bert", "Cramer"}));
    EXPECT_EQ(live->value().value()[1].firstName, "Ali");
}
