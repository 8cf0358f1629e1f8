// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "testkit/class_data_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// These tests drive the exam operations of the repositories and compare the stored result with
// expected rows. A fixture builds one class with three students, one subject, one track and one
// exam. Each test then writes through env.exams and reads back through a fresh capture of the
// class. Refused writes are checked by message, by exception type, or by comparing a dump of the
// data taken before with one taken after. The five numbers here are the lowest shares of the total
// for grades 1 to 5; a share below the last gives 6.
const QList<double> standard {0.92, 0.81, 0.67, 0.5, 0.3};

class ExamRepositoryTest : public testing::Test {
protected:
    // Runs before each test on a new fixture object, so no test sees another's rows. The order
    // matters: each create needs the id of its parent, from class to subject to track to exam. The
    // exam starts in direct mode and without entries.
    void SetUp() override
    {
        classId = await(env.classes->create(QStringLiteral("9b"), 2024));
        anna = await(env.students->create(classId, {QStringLiteral("Anna"), QStringLiteral("Arndt"), {}, {}}));
        ben = await(env.students->create(classId, {QStringLiteral("Ben"), QStringLiteral("Bode"), {}, {}}));
        cem = await(env.students->create(classId, {QStringLiteral("Cem"), QStringLiteral("Cakir"), {}, {}}));
        subjectId = await(env.subjects->createSubject(classId, QStringLiteral("Mathematik")));
        trackId = await(env.subjects->createTrack(subjectId, QStringLiteral("Schriftlich"), 2));
        examId = await(env.exams->create(trackId, day(2024, 10, 8), QStringLiteral("1")));
    }

    // Captures the class anew on each call, so it shows what is stored now. An empty result means
    // there is no row at all, which differs from a row in the absent state. Without a second
    // argument it looks at the exam made in SetUp.
    std::optional<GradeEntry> entry(std::int64_t studentId, std::optional<std::int64_t> exam = std::nullopt)
    {
        const auto id = exam.value_or(examId);
        for (const GradeEntry& e : env.capture(classId).gradeEntries) {
            if (e.examId == id && e.studentId == studentId)
                return e;
        }
        return std::nullopt;
    }
    // Throws instead of returning an empty optional, so callers can read fields directly and a
    // missing exam fails the test at once.
    Exam exam(std::optional<std::int64_t> id = std::nullopt)
    {
        for (const Exam& e : env.capture(classId).exams) {
            if (e.id == id.value_or(examId))
                return e;
        }
        throw std::runtime_error("no such exam");
    }

    ClassDataEnv env;
    std::int64_t classId = 0, anna = 0, ben = 0, cem = 0, subjectId = 0, trackId = 0, examId = 0;
};

// Builds an expected entry for whole-row comparison, so a stray value in a field the test did not
// think of also fails. Tendency is the stored number: -1 for plus, 1 for minus, 0 for none.
GradeEntry row(std::int64_t examId, std::int64_t studentId, GradeState state, std::optional<std::int64_t> grade,
    std::int64_t tendency, std::optional<double> points)
{
    return GradeEntry {examId, studentId, state, grade, tendency, points};
}

} // namespace

TEST_F(ExamRepositoryTest, CreateUpdateAndDelete)
{
    // Taken after SetUp has created the exam, so it is an upper limit for createdAt. Both count
    // whole seconds, which is why equal values must pass.
    const auto before = QDateTime::currentSecsSinceEpoch();
    const Exam created = exam();
    EXPECT_EQ(created.trackId, trackId);
    EXPECT_EQ(created.name, "1");
    EXPECT_EQ(created.date, day(2024, 10, 8));
    EXPECT_EQ(created.mode, GradingMode::direct);
    EXPECT_EQ(created.totalPoints, std::nullopt);
    EXPECT_EQ(created.bounds, std::nullopt);
    EXPECT_LE(created.createdAt.toSecsSinceEpoch(), before);

    // The switch comes before the update so that the checks below can show that changing date and
    // name leaves mode, total and creation time alone.
    await(env.exams->switchToPoints(examId, standard, 30));
    await(env.exams->update(examId, day(2024, 11, 11), QStringLiteral("Klassenarbeit")));
    const Exam updated = exam();
    EXPECT_EQ(updated.name, "Klassenarbeit");
    EXPECT_EQ(updated.date, day(2024, 11, 11));
    EXPECT_EQ(updated.mode, GradingMode::points);
    EXPECT_EQ(updated.totalPoints, std::optional(30.0));
    EXPECT_EQ(updated.createdAt, created.createdAt);

    // Gives the exam a result first; otherwise the empty grade_entries table after the removal
    // would prove nothing.
    await(env.exams->setPoints(examId, anna, 20));
    await(env.exams->remove(examId));
    EXPECT_EQ(env.count("exams"), 0);
    EXPECT_EQ(env.count("grade_entries"), 0);
}

TEST_F(ExamRepositoryTest, NextName)
{
    // The next name is one more than the highest whole number among the track's exam names, and at
    // least 1. Blanks around a number are ignored, so " 7 " leads to 8, while "2b" and "1.5" do
    // not count. The largest 64-bit number stays as it is instead of overflowing, and a number too
    // long for 64 bits is skipped, so 4 leads to 5.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{}, "1"},
        {{"1", "Klausur", " 7 "}, "8"},
        {{"1", "2", "3", "Test"}, "4"},
        {{"-3"}, "1"},
        {{"Klausur", "2b", "1.5"}, "1"},
        {{"9223372036854775807"}, "9223372036854775807"},
        {{"99999999999999999999", "4"}, "5"},
    };
    for (const auto& [names, expected] : cases) {
        // A new track for each case keeps the names of earlier cases out of the search.
        const auto track = await(env.subjects->createTrack(subjectId, QStringLiteral("T"), 1));
        for (const char* name : names)
            await(env.exams->create(track, day(2024, 10, 1), QString::fromUtf8(name)));
        EXPECT_EQ(await(env.exams->nextName(track)), QString::fromUtf8(expected)) << expected;
    }
}

TEST_F(ExamRepositoryTest, DirectGradesAndAbsences)
{
    // The second grade for the same exam and student replaces the first, tendency included, which
    // is why the count stays at 1.
    await(env.exams->setGrade(examId, anna, Grade(2, Tendency::minus)));
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 2, 1, std::nullopt));
    await(env.exams->setGrade(examId, anna, Grade(1, Tendency::plus)));
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 1, -1, std::nullopt));
    EXPECT_EQ(env.count("grade_entries"), 1);

    // Marking an absence wipes the grade, and taking the absence back deletes the row. The earlier
    // 1+ does not return.
    await(env.exams->setAbsent(examId, anna, true));
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::absent, std::nullopt, 0, std::nullopt));
    await(env.exams->setAbsent(examId, anna, false));
    EXPECT_EQ(entry(anna), std::nullopt);

    await(env.exams->setGrade(examId, ben, Grade(6)));
    await(env.exams->setGrade(examId, ben, std::nullopt));
    EXPECT_EQ(entry(ben), std::nullopt);
}

TEST_F(ExamRepositoryTest, PointsAreCheckedAndGradedByTheKey)
{
    // The refusal is checked twice because failureOf yields only the message, while EXPECT_THROW
    // pins the exception type that callers can catch.
    EXPECT_EQ(failureOf(env.exams->setPoints(examId, anna, 10)), "Exam is not in points mode");
    EXPECT_THROW(await(env.exams->setPoints(examId, anna, 10)), StateError);
    await(env.exams->switchToPoints(examId, standard, 20));

    await(env.exams->setPoints(examId, anna, 12.5));
    // 12.5 of 20 is 62.5 %: grade 4 (from 50 %), no tendency.
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 4, 0, 12.5));
    await(env.exams->setPoints(examId, ben, 20));
    EXPECT_EQ(entry(ben)->grade, 1);
    // Zero points is a real result with grade 6, so the row exists. Passing no value is what
    // removes it, as the next call shows.
    await(env.exams->setPoints(examId, cem, 0));
    EXPECT_EQ(entry(cem), row(examId, cem, GradeState::graded, 6, 0, 0.0));
    await(env.exams->setPoints(examId, cem, std::nullopt));
    EXPECT_EQ(entry(cem), std::nullopt);

    const QStringList before = env.dump();
    // With a total of 20, 12.5 was accepted but 12.3 is not; -1 and 20.5 lie outside the range.
    // NaN compares false with any limit, so a check that only asks "too small" or "too large"
    // would let it through.
    for (const double bad : {12.3, -1.0, 20.5, std::numeric_limits<double>::quiet_NaN()}) {
        const std::string message = failureOf(env.exams->setPoints(examId, anna, bad));
        // Finding the text at position 0 means the message starts with it; what follows the prefix
        // is left open.
        EXPECT_EQ(message.rfind("Invalid points: ", 0), 0u) << bad;
        EXPECT_THROW(await(env.exams->setPoints(examId, anna, bad)), std::invalid_argument);
    }
    EXPECT_EQ(env.dump(), before);

    // A points exam without a key (written by an older version or by hand).
    exec(env.database(), "UPDATE exams SET bounds = NULL WHERE id = ?1", examId);
    // The mode column still says points here, so this answer shows that the key must be present
    // too, not just the mode.
    EXPECT_EQ(failureOf(env.exams->setPoints(examId, anna, 10)), "Exam is not in points mode");
}

TEST_F(ExamRepositoryTest, ResultsInOneBatchAreWrittenTogetherOrNotAtAll)
{
    // Cem gets a grade beforehand so that the monostate in the batch, which means "clear this
    // result", has something to remove.
    await(env.exams->setGrade(examId, cem, Grade(3)));
    await(env.exams->setResults(examId, {{anna, Grade(2, Tendency::plus)}, {ben, Grade(6)}, {cem, std::monostate {}}}));
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 2, -1, std::nullopt));
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::graded, 6, 0, std::nullopt));
    EXPECT_EQ(entry(cem), std::nullopt);

    await(env.exams->switchToPoints(examId, standard, 20));
    // 18.5 of 20 is 92.5 %, just enough for grade 1. 6 of 20 is exactly 30 %, and since a bound
    // belongs to the better grade, that is still a 5 and not a 6.
    await(env.exams->setResults(examId, {{anna, 18.5}, {ben, 6.0}}));
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 1, 0, 18.5));
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::graded, 5, 0, 6.0));

    // One bad result (too many points, a student of another class) keeps
    // every other one of the batch out as well.
    const auto other = await(env.classes->create(QStringLiteral("5a"), 2024));
    const auto stranger = await(env.students->create(other, {QStringLiteral("Eva"), QStringLiteral("Ernst"), {}, {}}));
    // Taken after the second class and its student exist, so that only the two failing batches
    // could make a difference.
    const QStringList before = env.dump();
    // Anna's 10 points are valid and come first in the batch. If results were stored one by one,
    // her 18.5 would be lost before Ben's 21 of 20 is refused.
    EXPECT_THROW(await(env.exams->setResults(examId, {{anna, 10.0}, {ben, 21.0}})), std::invalid_argument);
    EXPECT_ANY_THROW(await(env.exams->setResults(examId, {{anna, 10.0}, {stranger, 10.0}})));
    EXPECT_EQ(env.dump(), before);
}

TEST_F(ExamRepositoryTest, ResultsNeedAStudentOfTheExamsClass)
{
    const auto otherClass = await(env.classes->create(QStringLiteral("9c"), 2024));
    const auto stranger
        = await(env.students->create(otherClass, {QStringLiteral("Fremd"), QStringLiteral("Ling"), {}, {}}));
    // The message names both ids, so it is put together from the real ones. The calls for grade,
    // absence and term grade must give the same text.
    const std::string notHere = "Student " + std::to_string(stranger) + " is not in class " + std::to_string(classId);
    EXPECT_EQ(failureOf(env.exams->setGrade(examId, stranger, Grade(1))), notHere);
    EXPECT_EQ(failureOf(env.exams->setAbsent(examId, stranger, true)), notHere);
    // An id that no row has gets a different message from a student who exists in another class.
    // The next lines ask the same of an unknown exam and an unknown track.
    EXPECT_EQ(failureOf(env.exams->setGrade(examId, 999, Grade(1))), "No student with id 999");
    EXPECT_EQ(failureOf(env.exams->setGrade(999, anna, Grade(1))), "No exam with id 999");
    EXPECT_EQ(failureOf(env.exams->create(999, day(2024, 1, 1), QStringLiteral("1"))), "No track with id 999");
    EXPECT_EQ(failureOf(env.exams->setTermGrade(classId, stranger, subjectId, Term::midterm, 2)), notHere);
    const auto foreignSubject = await(env.subjects->createSubject(otherClass, QStringLiteral("Kunst")));
    EXPECT_EQ(failureOf(env.exams->setTermGrade(classId, anna, foreignSubject, Term::midterm, 2)),
        "Subject " + std::to_string(foreignSubject) + " is not in class " + std::to_string(classId));
    // SetUp stores no results, so zero rows in both tables means that none of the refused calls
    // left anything behind.
    EXPECT_EQ(env.count("grade_entries"), 0);
    EXPECT_EQ(env.count("term_grades"), 0);
}

TEST_F(ExamRepositoryTest, NewKeyRegradesAndCapsPoints)
{
    // With a total of 30, Anna's 25 points are 83 % and Ben's 10 are 33 %, a 5. Cem's absence is
    // there to show that a new key does not touch it.
    await(env.exams->switchToPoints(examId, standard, 30));
    await(env.exams->setPoints(examId, anna, 25));
    await(env.exams->setPoints(examId, ben, 10));
    await(env.exams->setAbsent(examId, cem, true));
    EXPECT_EQ(entry(anna)->grade, 2); // 83 %

    // Lowering the total to 20 cuts Anna's 25 points to 20, which is 100 % and grade 1. Ben keeps
    // his 10, now exactly 50 %, and moves up to a 4.
    await(env.exams->setDistribution(examId, standard, 20));
    EXPECT_EQ(exam().totalPoints, std::optional(20.0));
    EXPECT_EQ(exam().mode, GradingMode::points);
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 1, 0, 20.0));
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::graded, 4, 0, 10.0));
    EXPECT_EQ(entry(cem), row(examId, cem, GradeState::absent, std::nullopt, 0, std::nullopt));

    // A stricter key re-grades without touching the points.
    const QList<double> strict {0.95, 0.85, 0.75, 0.6, 0.4};
    await(env.exams->setDistribution(examId, strict, 20));
    EXPECT_EQ(exam().bounds, std::optional(strict));
    // Anna's 100 % stays a 1 under any key. Ben's 50 % now misses the 0.6 needed for a 4 but
    // passes 0.4, so he gets a 5.
    EXPECT_EQ(entry(anna)->grade, 1);
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::graded, 5, 0, 10.0));

    const QStringList before = env.dump();
    // Each row breaks one rule: the total must be above zero and may not be 20.25, there must be
    // five bounds, none may exceed 1, and each must be smaller than the one before. Two equal
    // neighbours of 0.8 already break the order.
    const std::vector<std::tuple<QList<double>, double, const char*>> invalid = {
        {standard, 0, "Invalid distribution: totalPoints"},
        {standard, 20.25, "Invalid distribution: totalPoints"},
        {{0.9, 0.8, 0.7, 0.6}, 20, "Invalid distribution: boundsLength"},
        {{1.2, 0.8, 0.7, 0.6, 0.5}, 20, "Invalid distribution: boundsRange"},
        {{0.9, 0.8, 0.8, 0.6, 0.5}, 20, "Invalid distribution: boundsOrder"},
    };
    for (const auto& [bounds, total, message] : invalid) {
        EXPECT_EQ(failureOf(env.exams->setDistribution(examId, bounds, total)), message);
        EXPECT_THROW(await(env.exams->setDistribution(examId, bounds, total)), std::invalid_argument);
    }
    EXPECT_EQ(env.dump(), before);
}

TEST_F(ExamRepositoryTest, FailedRegradeKeepsTheOldKeyAndGrades)
{
    // Anna's 25 and Ben's 28 both lie above the later total of 20, so the new key would change
    // points as well as grades. That makes a half-finished change visible in the dump.
    await(env.exams->switchToPoints(examId, standard, 30));
    await(env.exams->setPoints(examId, anna, 25));
    await(env.exams->setPoints(examId, ben, 28));
    await(env.exams->setPoints(examId, cem, 12));
    env.reopen();
    const QStringList before = env.dump();
    // The second of three entries fails to be written, after the exam row
    // and the first entry were updated.
    injectFault(env.database(), "BEFORE UPDATE ON grade_entries WHEN OLD.student_id = " + std::to_string(ben));
    EXPECT_THAT(failureOf(env.exams->setDistribution(examId, standard, 20)), testing::StartsWith("injected fault"));
    EXPECT_EQ(env.dump(), before);
    EXPECT_FALSE(await(env.writer->isCovered(classId)));
    clearFault(env.database());
    // The same call succeeds once the fault is gone. Ben's 28 points being cut to 20 shows that
    // the entry which failed before is now written.
    await(env.exams->setDistribution(examId, standard, 20));
    EXPECT_EQ(entry(ben)->points, std::optional(20.0));
}

TEST_F(ExamRepositoryTest, SwitchingBetweenPointsAndDirectGrading)
{
    await(env.exams->setGrade(examId, anna, Grade(2, Tendency::plus)));
    await(env.exams->setAbsent(examId, ben, true));
    // Going to points drops directly typed grades, because there are no points they could be
    // worked out from. Absences do not depend on the mode and stay.
    await(env.exams->switchToPoints(examId, standard, 40));
    EXPECT_EQ(exam().mode, GradingMode::points);
    EXPECT_EQ(exam().totalPoints, std::optional(40.0));
    EXPECT_EQ(exam().bounds, std::optional(standard));
    EXPECT_EQ(entry(anna), std::nullopt);
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::absent, std::nullopt, 0, std::nullopt));

    // 33.5 of 40 is about 84 %, a 2, and 14 of 40 is 35 %, a 5. Going back to direct mode keeps
    // these grades but discards the points, the total and the key.
    await(env.exams->setPoints(examId, anna, 33.5));
    await(env.exams->setPoints(examId, cem, 14));
    await(env.exams->switchToDirect(examId));
    const Exam direct = exam();
    EXPECT_EQ(direct.mode, GradingMode::direct);
    EXPECT_EQ(direct.totalPoints, std::nullopt);
    EXPECT_EQ(direct.bounds, std::nullopt);
    EXPECT_EQ(entry(anna), row(examId, anna, GradeState::graded, 2, 0, std::nullopt));
    EXPECT_EQ(entry(cem), row(examId, cem, GradeState::graded, 5, 0, std::nullopt));
    EXPECT_EQ(entry(ben), row(examId, ben, GradeState::absent, std::nullopt, 0, std::nullopt));
    EXPECT_EQ(failureOf(env.exams->setPoints(examId, anna, 10)), "Exam is not in points mode");

    // Switching one exam leaves the others alone.
    const auto other = await(env.exams->create(trackId, day(2024, 12, 1), QStringLiteral("2")));
    await(env.exams->setGrade(other, anna, Grade(3)));
    // This drops the results of examId once more, so an entry still found under the other exam
    // shows that the clearing is limited to one exam.
    await(env.exams->switchToPoints(examId, standard, 10));
    EXPECT_EQ(entry(anna, other), row(other, anna, GradeState::graded, 3, 0, std::nullopt));
}

TEST_F(ExamRepositoryTest, TermGrades)
{
    const auto termGrades = [this] { return env.capture(classId).termGrades; };
    await(env.exams->setTermGrade(classId, anna, subjectId, Term::midterm, 2));
    await(env.exams->setTermGrade(classId, anna, subjectId, Term::finalTerm, 3));
    // A second midterm grade replaces the first, while the final grade has its own row. Student,
    // subject and term together identify a term grade.
    await(env.exams->setTermGrade(classId, anna, subjectId, Term::midterm, 1));
    EXPECT_EQ(
        termGrades(), (QList<TermGrade> {{anna, subjectId, Term::midterm, 1}, {anna, subjectId, Term::finalTerm, 3}}));

    env.reopen();
    const QStringList before = env.dump();
    // 0 and 7 lie directly beside the valid range of 1 to 6. Ben has no term grade yet, so a
    // wrongly accepted value would add a row to the dump.
    for (const std::int64_t bad : {0, 7, -1}) {
        EXPECT_EQ(failureOf(env.exams->setTermGrade(classId, ben, subjectId, Term::midterm, bad)),
            "Invalid grade: " + std::to_string(bad));
        EXPECT_THROW(
            await(env.exams->setTermGrade(classId, ben, subjectId, Term::midterm, bad)), std::invalid_argument);
    }
    EXPECT_EQ(env.dump(), before);

    // Clearing a term grade that is not there changes no term grade.
    await(env.exams->setTermGrade(classId, ben, subjectId, Term::midterm, std::nullopt));
    EXPECT_EQ(termGrades().size(), 2);
    // Clearing removes only the row of the given term; Anna's final grade has to survive.
    await(env.exams->setTermGrade(classId, anna, subjectId, Term::midterm, std::nullopt));
    EXPECT_EQ(termGrades(), (QList<TermGrade> {{anna, subjectId, Term::finalTerm, 3}}));
}
