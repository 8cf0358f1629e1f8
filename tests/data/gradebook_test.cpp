// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "data/gradebook/gradebook.h"
#include "data/repositories/student_repository.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace kladdora;
using namespace kladdora::testkit;
using testing::ElementsAre;

namespace {

// These tests check what a Gradebook answers about a class: the order of its lists, lookups by id,
// who takes part in an exam, averages and term grades. Data is written through the repositories,
// or by plain SQL where they would not produce the wanted state, then captured as a snapshot and
// built into a gradebook. A built gradebook does not follow later writes, so a test writes first
// and builds afterwards. The tests near the end use watchGradebook, which delivers a new
// gradebook, none or an error whenever the data is loaded again. Helpers turn results into plain
// strings so that whole lists can be compared at once.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// "Last, First" of each student, in the gradebook's order.
std::vector<std::string> names(const QList<Student>& students)
{
    std::vector<std::string> out;
    for (const Student& st : students)
        out.push_back(text(st.lastName + QStringLiteral(", ") + st.firstName));
    return out;
}

// Works for any row type with a QString name; here these are subjects, tracks and exams. The order
// of the list is kept, because order is what most callers check.
template <typename Row> std::vector<std::string> rowNames(const QList<Row>& rows)
{
    std::vector<std::string> out;
    for (const Row& r : rows)
        out.push_back(text(r.name));
    return out;
}

// A class built through the repositories on a real database file, and its
// gradebook built from a freshly captured snapshot.
class GradebookTest : public testing::Test {
protected:
    // Creates only the class, for the school year 2024. Tests add the rest themselves, so that the
    // order of creation can be part of what they check.
    void SetUp() override { classId = await(env.classes->create(QStringLiteral("8a"), 2024)); }

    std::int64_t addStudent(const char* first, const char* last)
    {
        return await(env.students->create(classId, {s(first), s(last), {}, {}}));
    }
    std::int64_t addSubject(const char* name) { return await(env.subjects->createSubject(classId, s(name))); }
    std::int64_t addTrack(std::int64_t subjectId, const char* name, double weight)
    {
        return await(env.subjects->createTrack(subjectId, s(name), weight));
    }
    std::int64_t addExam(std::int64_t trackId, const QDateTime& date, const char* name)
    {
        return await(env.exams->create(trackId, date, s(name)));
    }
    // Takes a grade as a teacher would type it, such as "2-". Calling value() throws on text that
    // cannot be parsed; passing the empty optional on would instead clear the grade without
    // notice.
    void grade(std::int64_t examId, std::int64_t studentId, const char* typed)
    {
        await(env.exams->setGrade(examId, studentId, Grade::tryParse(s(typed)).value()));
    }

    // Each call captures again, so changes made since the last call are seen only in the new
    // gradebook. Keep the returned pointer in a local while using rows taken from it.
    GradebookPtr gradebook() { return Gradebook::build(env.capture(classId)); }

    ClassDataEnv env;
    std::int64_t classId = 0;
};

} // namespace

TEST_F(GradebookTest, StudentsAreInGermanNameOrderAsInTheStudentList)
{
    // Created out of order. Case does not count, "Ö" sorts beside "O", a
    // name that is a prefix of another comes first.
    addStudent("Xaver", "Müller");
    addStudent("Zoe", "Ötztal");
    addStudent("Bert", "Schmidt");
    addStudent("Anna", "meier");
    // Two students share the last name Schmidt, so the first name decides. Comparing plain
    // character codes would put "Bert" before "anna", since capitals come first there.
    addStudent("anna", "Schmidt");
    addStudent("Paul", "Bergmann");
    addStudent("Ida", "Zimmer");
    addStudent("Tom", "Adams");
    addStudent("Eva", "Berg");

    const auto book = gradebook();
    EXPECT_THAT(names(book->students()),
        ElementsAre("Adams, Tom", "Berg, Eva", "Bergmann, Paul", "meier, Anna", "Müller, Xaver",
            s("Ötztal, Zoe").toStdString(), "Schmidt, anna", "Schmidt, Bert", "Zimmer, Ida"));
    // The students' own list (the students tab) has the same order.
    const std::int64_t id = classId;
    // Reads the list straight from the database without a gradebook. The two orders come about
    // separately, and users would notice if they drifted apart.
    const QList<Student> listed
        = await(env.db->run([id](SqlContext& ctx) { return StudentRepository::readForClass(ctx, id); }));
    EXPECT_EQ(names(listed), names(book->students()));
}

TEST_F(GradebookTest, DeactivatedStudentsStayInTheList)
{
    const auto kai = addStudent("Kai", "Abel");
    addStudent("Lou", "Brandt");
    // Deactivating keeps the student's row and records the moment, which later decides about
    // taking part in exams.
    await(env.students->setActive(kai, false));

    const auto book = gradebook();
    EXPECT_THAT(names(book->students()), ElementsAre("Abel, Kai", "Brandt, Lou"));
    ASSERT_NE(book->student(kai), nullptr);
    EXPECT_FALSE(book->student(kai)->active);
    EXPECT_TRUE(book->student(kai)->deactivatedAt.has_value());
}

TEST_F(GradebookTest, SubjectsAndTracksAreInPositionOrder)
{
    const auto deutsch = addSubject("Deutsch");
    const auto mathe = addSubject("Mathematik");
    const auto kunst = addSubject("Kunst");
    // The second argument is a number of places relative to the current position: negative moves
    // towards the front, positive towards the back.
    await(env.subjects->moveSubject(kunst, -2)); // Kunst, Deutsch, Mathematik
    await(env.subjects->moveSubject(deutsch, 1)); // Kunst, Mathematik, Deutsch

    const auto written = addTrack(mathe, "Schriftlich", 2);
    const auto oral = addTrack(mathe, "Mündlich", 1);
    const auto tests = addTrack(mathe, "Tests", 1);
    // Tracks are moved among those of their own subject, so this leaves the track of Deutsch
    // alone.
    await(env.subjects->moveTrack(tests, -2)); // Tests, Schriftlich, Mündlich
    const auto essays = addTrack(deutsch, "Aufsätze", 1);

    const auto book = gradebook();
    EXPECT_THAT(rowNames(book->subjects()), ElementsAre("Kunst", "Mathematik", "Deutsch"));
    EXPECT_THAT(rowNames(book->tracksOf(*book->subject(mathe))),
        ElementsAre("Tests", "Schriftlich", s("Mündlich").toStdString()));
    EXPECT_THAT(rowNames(book->tracksOf(*book->subject(deutsch))), ElementsAre(s("Aufsätze").toStdString()));
    EXPECT_TRUE(book->tracksOf(*book->subject(kunst)).isEmpty());

    // All tracks of the class together, by position.
    const QList<Track>& all = book->tracks();
    // Stops here on a wrong count, because the loop below would pass without comparing anything on
    // an empty list.
    ASSERT_EQ(all.size(), 4);
    // Neighbours may have equal positions, as tracks of different subjects can share one. So only
    // "not falling" is required.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].position, all[i].position);
    for (const auto id : {written, oral, tests, essays})
        EXPECT_NE(book->track(id), nullptr);
}

TEST_F(GradebookTest, ExamsAreInDateOrderAndSameDayExamsInIdOrder)
{
    const auto subject = addSubject("Mathematik");
    const auto written = addTrack(subject, "Schriftlich", 2);
    const auto oral = addTrack(subject, "Mündlich", 1);
    // Exams are created out of date order and alternate between two tracks, so neither creation
    // order nor grouping by track would give the expected list.
    addExam(written, day(2024, 11, 20), "W-Nov");
    addExam(oral, day(2024, 9, 12), "O-Sep");
    const auto sameDayFirst = addExam(written, day(2024, 10, 1), "W-Okt-a");
    addExam(oral, day(2024, 10, 1), "O-Okt");
    const auto sameDayLast = addExam(written, day(2024, 10, 1), "W-Okt-b");
    addExam(written, day(2024, 9, 30), "W-Sep");

    // Moving the first same-day exam away and back does not change its id,
    // so it still comes first among the exams of that day.
    await(env.exams->update(sameDayFirst, day(2025, 3, 3), s("W-Okt-a")));
    await(env.exams->update(sameDayFirst, day(2024, 10, 1), s("W-Okt-a")));
    // The expected order relies on later exams having higher ids, so this is made sure of before
    // the gradebook is built.
    ASSERT_LT(sameDayFirst, sameDayLast);

    const auto book = gradebook();
    // Three exams fall on 1 October. They are ordered by id even across tracks, which puts O-Okt
    // between the two written ones. The lists for each track keep the same order.
    EXPECT_THAT(rowNames(book->exams()), ElementsAre("O-Sep", "W-Sep", "W-Okt-a", "O-Okt", "W-Okt-b", "W-Nov"));
    EXPECT_THAT(rowNames(book->examsOf(*book->track(written))), ElementsAre("W-Sep", "W-Okt-a", "W-Okt-b", "W-Nov"));
    EXPECT_THAT(rowNames(book->examsOf(*book->track(oral))), ElementsAre("O-Sep", "O-Okt"));
}

TEST_F(GradebookTest, LookupsAnswerNoneForUnknownIdsAndSubjectOfNeedsTrackAndSubject)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");
    grade(exam, anna, "2-");
    await(env.exams->setTermGrade(classId, anna, subject, Term::midterm, 3));

    const auto book = gradebook();
    ASSERT_NE(book->exam(exam), nullptr);
    EXPECT_EQ(book->student(anna)->firstName, "Anna");
    EXPECT_EQ(book->subject(subject)->name, "Mathematik");
    EXPECT_EQ(book->track(track)->name, "Schriftlich");
    // subjectOf returns a reference and so cannot answer "none"; the end of this test shows that
    // it throws when the track or subject is not there.
    EXPECT_EQ(book->subjectOf(*book->exam(exam)).id, subject);
    EXPECT_EQ(book->schoolClass().id, classId);

    const std::int64_t unknown = 999'999;
    EXPECT_EQ(book->student(unknown), nullptr);
    EXPECT_EQ(book->subject(unknown), nullptr);
    EXPECT_EQ(book->track(unknown), nullptr);
    EXPECT_EQ(book->exam(unknown), nullptr);

    // An entry can be asked for with the rows or with their ids. Both forms are used here, and a
    // missing entry is a null pointer.
    const GradeEntry* entry = book->entry(*book->exam(exam), *book->student(anna));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Gradebook::gradeOf(entry), Grade(2, Tendency::minus));
    EXPECT_EQ(book->entry(exam, unknown), nullptr);
    EXPECT_EQ(book->entry(unknown, anna), nullptr);

    ASSERT_NE(book->termGrade(*book->student(anna), *book->subject(subject), Term::midterm), nullptr);
    EXPECT_EQ(book->termGrade(*book->student(anna), *book->subject(subject), Term::midterm)->grade, 3);
    // Only a midterm grade was stored. The final term must answer none and not fall back to the
    // midterm.
    EXPECT_EQ(book->termGrade(*book->student(anna), *book->subject(subject), Term::finalTerm), nullptr);

    // An exam of a track that is not in this gradebook (another class's), and
    // a track whose subject is not.
    const auto otherClass = await(env.classes->create(QStringLiteral("9c"), 2024));
    const auto otherSubject = await(env.subjects->createSubject(otherClass, s("Kunst")));
    const auto otherTrack = await(env.subjects->createTrack(otherSubject, s("Mappe"), 1));
    const auto otherExam = await(env.exams->create(otherTrack, day(2024, 10, 1), s("1")));
    // The exam passed below belongs to this second gradebook, so it has to stay alive for the
    // call.
    const auto other = Gradebook::build(env.capture(otherClass));
    EXPECT_THROW(book->subjectOf(*other->exam(otherExam)), StateError);

    ClassSnapshot orphan = env.capture(classId);
    // Only this copy of the snapshot loses its subjects. Building still succeeds, and the gap
    // shows when a question needs the subject.
    orphan.subjects.clear();
    const auto withoutSubjects = Gradebook::build(orphan);
    EXPECT_THROW(withoutSubjects->subjectOf(*withoutSubjects->exam(exam)), StateError);
}

TEST_F(GradebookTest, MidtermCountsOnlyExamsBeforeTheSecondHalfStart)
{
    // The default second half starts on 1 February 2025.
    const auto anna = addStudent("Anna", "Arndt");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    // The two middle exams lie on either side of the limit: 31 January still belongs to the first
    // half, 1 February does not. The final term covers the whole year, not just the second half.
    addExam(track, day(2024, 9, 20), "Sep");
    addExam(track, day(2025, 1, 31), "Tag davor");
    addExam(track, day(2025, 2, 1), "Stichtag");
    addExam(track, day(2025, 6, 2), "Juni");
    {
        // This gradebook is built before any grade exists and serves for the exam lists and ids.
        // The averages further down need one built after the grades were written.
        const auto book = gradebook();
        ASSERT_EQ(book->schoolClass().secondHalfStart, day(2025, 2, 1));
        const Track& t = *book->track(track);
        EXPECT_THAT(rowNames(book->termExams(t, Term::midterm)), ElementsAre("Sep", "Tag davor"));
        EXPECT_THAT(rowNames(book->termExams(t, Term::finalTerm)), ElementsAre("Sep", "Tag davor", "Stichtag", "Juni"));
        EXPECT_THAT(rowNames(book->examsOf(t)), ElementsAre("Sep", "Tag davor", "Stichtag", "Juni"));

        // Grades 1 (Sep), 2 (day before), 4 (start day), 5 (June): the first
        // half-year averages 1.5, the whole year 3.0.
        const char* grades[] = {"1", "2", "4", "5"};
        for (qsizetype i = 0; i < 4; ++i)
            grade(book->examsOf(t)[i].id, anna, grades[i]);
    }
    const auto book = gradebook();
    const Student& a = *book->student(anna);
    const Subject& m = *book->subject(subject);
    // (1 + 2) / 2 is 1.5 for the midterm, and (1 + 2 + 4 + 5) / 4 is 3.0 for the year.
    EXPECT_DOUBLE_EQ(book->subjectAverage(a, m, Term::midterm).value(), 1.5);
    EXPECT_DOUBLE_EQ(book->subjectAverage(a, m, Term::finalTerm).value(), 3.0);
    EXPECT_EQ(book->suggestedTermGrade(a, m, Term::midterm), 1); // x.5 rounds to the better grade
    EXPECT_EQ(book->suggestedTermGrade(a, m, Term::finalTerm), 3);
    // The track average ignores the term split.
    EXPECT_DOUBLE_EQ(book->trackAverage(a, *book->track(track)).value(), 3.0);

    // Moving the start of the second half moves the split.
    await(env.classes->update(classId, {QStringLiteral("8a"), 2024, day(2025, 2, 2)}));
    // The start is now 2 February, so the exam of 1 February joins the midterm: (1 + 2 + 4) / 3 is
    // 7/3. Only a new gradebook sees this, as the earlier one keeps the old date.
    const auto moved = gradebook();
    EXPECT_THAT(
        rowNames(moved->termExams(*moved->track(track), Term::midterm)), ElementsAre("Sep", "Tag davor", "Stichtag"));
    EXPECT_DOUBLE_EQ(
        moved->subjectAverage(*moved->student(anna), *moved->subject(subject), Term::midterm).value(), 7.0 / 3);
}

TEST_F(GradebookTest, DeactivatedStudentsTakePartInExamsCreatedBeforeTheDeactivation)
{
    const auto active = addStudent("Anna", "Arndt");
    const auto leaver = addStudent("Ben", "Bode");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    // Names say when each exam was created relative to the deactivation.
    const auto yesterday = addExam(track, day(2024, 9, 2), "gestern angelegt");
    const auto nextWeek = addExam(track, day(2024, 9, 2), "gestern angelegt, nächste Woche");
    const auto sameSecond = addExam(track, day(2024, 9, 2), "gleichzeitig angelegt");
    const auto later = addExam(track, day(2024, 9, 2), "danach angelegt");
    const auto laterWithEntry = addExam(track, day(2024, 9, 2), "danach angelegt, mit Eintrag");
    const auto monthBefore = addExam(track, day(2024, 9, 2), "einen Monat vorher angelegt");
    const auto monthAfter = addExam(track, day(2024, 9, 2), "einen Monat danach angelegt");
    // Deactivation comes before the grade is entered, which also shows that a result can still be
    // recorded for a deactivated student.
    await(env.students->setActive(leaver, false));
    grade(laterWithEntry, leaver, "3");

    // Pin the moments: deactivated at T (today), exams created relative to T,
    // one exam dated a week after T.
    const std::int64_t t = QDateTime(QDate(2024, 11, 14), QTime(10, 30)).toSecsSinceEpoch();
    // Writes created_at by SQL, because the exams were all created just now. Note that the
    // parameters are bound in the order of the statement, seconds first.
    const auto setCreated = [&](std::int64_t exam, std::int64_t seconds) {
        exec(env.database(), "UPDATE exams SET created_at = ?1 WHERE id = ?2", seconds, exam);
    };
    exec(env.database(), "UPDATE students SET deactivated_at = ?1 WHERE id = ?2", t, leaver);
    setCreated(yesterday, t - 86400);
    setCreated(nextWeek, t - 86400);
    // Dated a week after the deactivation but created the day before it. The leaver takes part, so
    // the moment of creation counts and not the date of the exam.
    exec(env.database(), "UPDATE exams SET date = ?1 WHERE id = ?2", t + 7 * 86400, nextWeek);
    setCreated(sameSecond, t);
    setCreated(later, t + 60);
    setCreated(laterWithEntry, t + 60);
    setCreated(monthBefore, t - 31 * 86400);
    setCreated(monthAfter, t + 31 * 86400);

    const auto book = gradebook();
    const Student& a = *book->student(active);
    const Student& b = *book->student(leaver);
    struct Case {
        std::int64_t exam;
        bool leaverTakesPart;
    };
    // A deactivated student takes part if the exam was created strictly before the deactivation or
    // if an entry exists. Creation in the very same second is already too late, and an entry
    // outweighs a later creation.
    for (const Case& c : {Case {yesterday, true}, Case {nextWeek, true}, Case {sameSecond, false}, Case {later, false},
             Case {laterWithEntry, true}, Case {monthBefore, true}, Case {monthAfter, false}}) {
        const Exam& exam = *book->exam(c.exam);
        SCOPED_TRACE(text(exam.name));
        EXPECT_TRUE(book->participates(a, exam));
        EXPECT_EQ(book->participates(b, exam), c.leaverTakesPart);
        const QList<Student> participants = book->participants(exam);
        const std::vector<std::string> expected = c.leaverTakesPart
            ? std::vector<std::string> {"Arndt, Anna", "Bode, Ben"}
            : std::vector<std::string> {"Arndt, Anna"};
        EXPECT_EQ(names(participants), expected);
        // Statistics count exactly the participants: everyone without a
        // result is missing, except the leaver's recorded grade.
        const ExamStats stats = book->examStats(exam);
        // Each participant falls into exactly one of the three groups. The sum must therefore be 2
        // with the leaver and 1 without.
        EXPECT_EQ(stats.graded() + stats.absent + stats.notGraded, participants.size());
    }
    // The leaver's 3 counts although the exam came later. In the exam without an entry only Anna
    // is missing, so the leaver does not add to notGraded.
    EXPECT_EQ(book->examStats(*book->exam(laterWithEntry)).graded(), 1);
    EXPECT_EQ(book->examStats(*book->exam(later)).notGraded, 1);
}

TEST_F(GradebookTest, ExamStatsCountGradesAbsencesAndMissingResults)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto ben = addStudent("Ben", "Bode");
    const auto cem = addStudent("Cem", "Cakir");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");
    const auto other = addExam(track, day(2024, 10, 2), "2");
    grade(exam, anna, "2+");
    await(env.exams->setAbsent(exam, ben, true));
    grade(other, cem, "5"); // another exam's entry does not count here

    {
        const auto book = gradebook();
        const ExamStats stats = book->examStats(*book->exam(exam));
        // Index 0 holds the number of 1s, so the 2+ is counted at index 1; the tendency makes no
        // difference here.
        EXPECT_EQ(stats.counts, (std::array<int, 6> {0, 1, 0, 0, 0, 0}));
        EXPECT_EQ(stats.graded(), 1);
        EXPECT_EQ(stats.absent, 1);
        EXPECT_EQ(stats.notGraded, 1);
        // The plus does count in the mean: 2 - 0.33 is 1.67. Neither the absence nor the missing
        // result enters it.
        EXPECT_NEAR(stats.mean.value(), 1.67, 1e-12);
    }

    // A graded entry without a grade (only a damaged or foreign row has one)
    // is a missing result, and has no grade.
    exec(env.database(), "UPDATE grade_entries SET grade = NULL WHERE student_id = ?1", anna);
    const auto book = gradebook();
    const GradeEntry* entry = book->entry(exam, anna);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->state, GradeState::graded);
    EXPECT_EQ(Gradebook::gradeOf(entry), std::nullopt);
    const ExamStats stats = book->examStats(*book->exam(exam));
    EXPECT_EQ(stats.graded(), 0);
    EXPECT_EQ(stats.mean, std::nullopt);
    EXPECT_EQ(stats.absent, 1);
    // Anna's damaged entry joins Cem, who has none. Ben is still counted as absent, and the mean
    // is empty because no grade is left.
    EXPECT_EQ(stats.notGraded, 2);
}

TEST_F(GradebookTest, AveragesWeighTracksAndSkipAbsencesAndEmptyTracks)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto ben = addStudent("Ben", "Bode");
    const auto subject = addSubject("Mathematik");
    const auto written = addTrack(subject, "Schriftlich", 2);
    const auto oral = addTrack(subject, "Mündlich", 1);
    // This track has the largest weight on purpose. If it stayed in the divisor without grades,
    // Anna's subject average would be 6 / 6 = 1 instead of 6 / 3 = 2.
    const auto projects = addTrack(subject, "Projekte", 3);
    const auto w1 = addExam(written, day(2024, 10, 1), "1");
    const auto w2 = addExam(written, day(2024, 11, 1), "2");
    const auto w3 = addExam(written, day(2024, 12, 1), "3");
    const auto o1 = addExam(oral, day(2024, 10, 5), "1");
    addExam(projects, day(2024, 10, 7), "1"); // nobody graded: the track drops out
    grade(w1, anna, "2");
    grade(w2, anna, "3");
    // The absence is left out of both sum and count, so Anna's written average is (2 + 3) / 2 and
    // is not divided by 3.
    await(env.exams->setAbsent(w3, anna, true));
    grade(o1, anna, "1");
    grade(w1, ben, "2+");
    grade(w2, ben, "3-");

    const auto book = gradebook();
    const Subject& m = *book->subject(subject);
    const Student& a = *book->student(anna);
    const Student& b = *book->student(ben);
    EXPECT_DOUBLE_EQ(book->trackAverage(a, *book->track(written)).value(), 2.5);
    EXPECT_DOUBLE_EQ(book->trackAverage(a, *book->track(oral)).value(), 1.0);
    EXPECT_EQ(book->trackAverage(a, *book->track(projects)), std::nullopt);
    // (2.5 × 2 + 1 × 1) ÷ 3
    EXPECT_DOUBLE_EQ(book->subjectAverage(a, m, Term::finalTerm).value(), 2.0);
    EXPECT_EQ(book->suggestedTermGrade(a, m, Term::finalTerm), 2);
    // Tendencies count with 0.33: (1.67 + 3.33) ÷ 2; Ben has no oral grade.
    EXPECT_DOUBLE_EQ(book->trackAverage(b, *book->track(written)).value(), 2.5);
    // Only the written track has grades for Ben, so its average is the subject average whatever
    // its weight. The 2.5 then rounds to the better grade, 2.
    EXPECT_DOUBLE_EQ(book->subjectAverage(b, m, Term::finalTerm).value(), 2.5);
    EXPECT_EQ(book->suggestedTermGrade(b, m, Term::finalTerm), 2);
}

TEST_F(GradebookTest, EffectiveTermGradeAndOverride)
{
    const auto subject = addSubject("Mathematik");
    const auto written = addTrack(subject, "Schriftlich", 1);
    const auto ignored = addTrack(subject, "Zusatz", 0);
    const auto exam = addExam(written, day(2024, 10, 1), "1");
    const auto extra = addExam(ignored, day(2024, 10, 2), "1");

    struct Case {
        const char* name;
        const char* writtenGrade; // in the weighted track, or none
        const char* extraGrade; // in the track of weight 0, or none
        std::optional<std::int64_t> explicitGrade;
        std::optional<int> suggested;
        std::optional<int> effective;
        bool overridden;
    };
    // The effective grade is the explicit one if there is one, otherwise the suggestion. It counts
    // as overridden only if an explicit grade differs from the suggestion or has none beside it.
    // "2-" is 2.33 and suggests 2; in the last case (4 × 1 + 1 × 0) / 1 stays 4.
    const Case cases[] = {
        {"no grades, no explicit grade", nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt, false},
        {"suggestion 3, no explicit grade", "3", nullptr, std::nullopt, 3, 3, false},
        {"explicit 2 equals suggestion 2", "2", nullptr, 2, 2, 2, false},
        {"explicit 4 over suggestion 2", "2-", nullptr, 4, 2, 4, true},
        {"explicit 5 without any grade", nullptr, nullptr, 5, std::nullopt, 5, true},
        {"only weight-0 grades: no suggestion", nullptr, "1", std::nullopt, std::nullopt, std::nullopt, false},
        {"only weight-0 grades, explicit 3", nullptr, "1", 3, std::nullopt, 3, true},
        {"weight-0 grades do not pull the average", "4", "1", 4, 4, 4, false},
    };
    std::vector<std::int64_t> students;
    int i = 0;
    for (const Case& c : cases) {
        // The running number serves as the last name and keeps the students apart. The temporary
        // byte array lives until the call has returned, so the pointer into it stays valid.
        const auto id = addStudent("Kind", QByteArray::number(i++).constData());
        students.push_back(id);
        if (c.writtenGrade)
            grade(exam, id, c.writtenGrade);
        if (c.extraGrade)
            grade(extra, id, c.extraGrade);
        if (c.explicitGrade)
            await(env.exams->setTermGrade(classId, id, subject, Term::finalTerm, c.explicitGrade));
    }
    // A midterm term grade for the first student does not touch the year.
    await(env.exams->setTermGrade(classId, students[0], subject, Term::midterm, 1));

    const auto book = gradebook();
    const Subject& m = *book->subject(subject);
    // Student k was created for case k, which is why the ids were collected in the same order as
    // the table.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Student& st = *book->student(students[k]);
        EXPECT_EQ(book->suggestedTermGrade(st, m, Term::finalTerm), c.suggested);
        EXPECT_EQ(book->effectiveTermGrade(st, m, Term::finalTerm), c.effective);
        EXPECT_EQ(book->isOverridden(st, m, Term::finalTerm), c.overridden);
    }
    const Student& first = *book->student(students[0]);
    // The first student has no grades at all, so the explicit midterm 1 has no suggestion beside
    // it and counts as overridden. The year stays empty.
    EXPECT_EQ(book->effectiveTermGrade(first, m, Term::midterm), 1);
    EXPECT_TRUE(book->isOverridden(first, m, Term::midterm));
    EXPECT_EQ(book->effectiveTermGrade(first, m, Term::finalTerm), std::nullopt);
}

TEST_F(GradebookTest, DamagedTendencyFailsTheQuestionsThatReadIt)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");
    grade(exam, anna, "2");
    // 2 and -2 lie just outside the valid range of -1 to 1. 4294967296 is 2 to the power of 32:
    // cut down to 32 bits it would become 0 and pass as "no tendency".
    for (const std::int64_t offset : {std::int64_t(2), std::int64_t(-2), std::int64_t(4294967296)}) {
        SCOPED_TRACE(offset);
        exec(env.database(), "UPDATE grade_entries SET tendency = ?1", offset);
        const auto book = gradebook(); // building does not read the grades
        // Finding the entry still works, as it does not interpret the tendency. The three calls
        // below do, and each has to fail instead of working with a wrong grade.
        const GradeEntry* entry = book->entry(exam, anna);
        EXPECT_THROW(Gradebook::gradeOf(entry), std::invalid_argument);
        EXPECT_THROW(book->trackAverage(*book->student(anna), *book->track(track)), std::invalid_argument);
        EXPECT_THROW(book->examStats(*book->exam(exam)), std::invalid_argument);
    }
}

TEST_F(GradebookTest, LaterRowsWithTheSameKeyReplaceEarlierOnes)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");
    grade(exam, anna, "2");
    await(env.exams->setTermGrade(classId, anna, subject, Term::midterm, 2));

    // Snapshots decoded from elsewhere are not bound by the table's keys.
    ClassSnapshot snapshot = env.capture(classId);
    // A copy with only the grade changed has the same exam and student as the original, so the
    // snapshot now holds two rows for one key. The database could not show this case, since saving
    // a grade again replaces the row.
    GradeEntry later = snapshot.gradeEntries.first();
    later.grade = 5;
    snapshot.gradeEntries.append(later);
    TermGrade laterTerm = snapshot.termGrades.first();
    laterTerm.grade = 6;
    snapshot.termGrades.append(laterTerm);

    // The row further back in the list wins, for entries as well as for term grades.
    const auto book = Gradebook::build(snapshot);
    EXPECT_EQ(Gradebook::gradeOf(book->entry(exam, anna)), Grade(5));
    EXPECT_EQ(book->termGrade(*book->student(anna), *book->subject(subject), Term::midterm)->grade, 6);
    // The snapshot it was built from is not touched.
    EXPECT_EQ(snapshot.gradeEntries.first().grade, 2);
}

TEST_F(GradebookTest, BuildsTheFixtureClassCompletely)
{
    // A generated class: every row of the snapshot is in the gradebook.
    const ClassFixture fixture = [&] {
        ClassFixtureBuilder builder(env.writer, env.checkpoints);
        return builder.build(ClassFixtureSize::small());
    }();
    QCoreApplication::processEvents();
    const ClassSnapshot snapshot = env.capture(fixture.classId);
    const auto book = Gradebook::build(snapshot);
    EXPECT_EQ(book->students().size(), snapshot.students.size());
    EXPECT_EQ(book->exams().size(), snapshot.exams.size());
    // Compares whole rows and not just counts, so an entry filed under the wrong exam or student
    // is noticed.
    for (const GradeEntry& e : snapshot.gradeEntries) {
        const GradeEntry* found = book->entry(e.examId, e.studentId);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, e);
    }
    for (const TermGrade& t : snapshot.termGrades)
        EXPECT_EQ(*book->termGrade(*book->student(t.studentId), *book->subject(t.subjectId), t.term), t);
    // If the exams of the tracks add up to the full number, none was dropped when grouping and
    // none appears under two tracks.
    qsizetype grouped = 0;
    for (const Track& t : book->tracks())
        grouped += book->examsOf(t).size();
    EXPECT_EQ(grouped, book->exams().size());
}

namespace {

// Every value a watched gradebook delivered, in order.
struct Deliveries {
    // Keeps everything that arrives, not just the latest, so tests can count deliveries and check
    // at the end that no error came in between.
    std::vector<AsyncValue<GradebookPtr>> values;

    // The returned function holds a pointer to this object, so the object must outlive the query.
    // Tests declare it before the query, which is then destroyed first.
    LiveQuery<GradebookPtr>::Deliver sink()
    {
        return [this](const AsyncValue<GradebookPtr>& v) { values.push_back(v); };
    }
    std::size_t size() const { return values.size(); }
    // Needs at least one delivery, as back() on an empty vector is undefined. Tests wait for the
    // first one before calling it.
    const AsyncValue<GradebookPtr>& last() const { return values.back(); }
    // The latest gradebook; nullptr for none or while nothing was delivered.
    GradebookPtr latest() const { return values.empty() || !last().hasData() ? nullptr : last().value(); }
};

} // namespace

TEST_F(GradebookTest, WatchDeliversANewGradebookAfterEveryChange)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");

    Deliveries got;
    const auto live = watchGradebook(env.db, classId, got.sink());
    // The first gradebook arrives without any change to the data, and not before watchGradebook
    // returns for certain, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    const GradebookPtr first = got.latest();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->entry(exam, anna), nullptr);

    // A grade: a new gradebook with the entry; the earlier one is unchanged.
    await(env.exams->setGrade(exam, anna, Grade(2, Tendency::minus)));
    // Waits for the entry itself and not for a number of deliveries, because one write may cause
    // more than one.
    ASSERT_TRUE(waitUntil([&] { return got.latest() && got.latest()->entry(exam, anna); }));
    EXPECT_NE(got.latest(), first);
    EXPECT_EQ(Gradebook::gradeOf(got.latest()->entry(exam, anna)), Grade(2, Tendency::minus));
    // Somebody who still holds the first gradebook goes on seeing the class without the grade.
    EXPECT_EQ(first->entry(exam, anna), nullptr);

    // A change of another class's data reloads too.
    std::size_t before = got.size();
    await(env.classes->create(QStringLiteral("9z"), 2024));
    ASSERT_TRUE(waitUntil([&] { return got.size() > before; }));
    EXPECT_EQ(got.latest()->schoolClass().id, classId);

    // A write to a table that holds no class data (a checkpoint) does not.
    before = got.size();
    const auto checkpoint = await(env.checkpoints->create(classId, CheckpointKind::manual, QStringLiteral("vorher")));
    // There is nothing to wait for when no delivery is expected. Three empty jobs on the database
    // give a reload that was wrongly started the time to show up before the count is compared.
    for (int i = 0; i < 3; ++i)
        await(env.db->run([](SqlContext&) {}));
    EXPECT_EQ(got.size(), before);

    // Deleting the class yields none; restoring it yields a gradebook again.
    await(env.classes->remove(classId));
    // Looks at the last value directly, because latest() gives nullptr for an error as well. Here
    // it must be real data that says "no class".
    ASSERT_TRUE(waitUntil([&] { return got.last().hasData() && got.last().value() == nullptr; }));
    await(env.checkpoints->restore(checkpoint));
    ASSERT_TRUE(waitUntil([&] { return got.latest() != nullptr; }));
    // The ids taken before the deletion still work, so restoring brings the rows back under their
    // old ids.
    EXPECT_EQ(Gradebook::gradeOf(got.latest()->entry(exam, anna)), Grade(2, Tendency::minus));
    EXPECT_EQ(got.latest()->student(anna)->lastName, "Arndt");
    for (const auto& v : got.values)
        EXPECT_FALSE(v.hasError()) << text(v.errorMessage());
}

TEST_F(GradebookTest, WatchingAClassThatDoesNotExistDeliversNone)
{
    Deliveries got;
    const auto live = watchGradebook(env.db, classId + 1000, got.sink());
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    ASSERT_TRUE(got.last().hasData());
    // An unknown class is not an error: the delivery carries data, and that data is a null
    // pointer.
    EXPECT_EQ(got.last().value(), nullptr);
}

TEST_F(GradebookTest, AFailedLoadIsDeliveredAsAnError)
{
    Deliveries got;
    const auto live = watchGradebook(env.db, classId, got.sink());
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    // The first load has to be finished before closing, so that the second delivery can only come
    // from the reload below.
    await(env.db->close());
    // Closing changes no data, so the test asks for the new load itself.
    live->reload();
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got.last().hasError());
    EXPECT_FALSE(got.last().errorMessage().isEmpty());
}

TEST_F(GradebookTest, AnUnknownEntryStateFailsTheLoadWithItsName)
{
    const auto anna = addStudent("Anna", "Arndt");
    const auto ben = addStudent("Ben", "Bode");
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto exam = addExam(track, day(2024, 10, 1), "1");
    grade(exam, anna, "2");
    await(env.exams->setAbsent(exam, ben, true));

    Deliveries got;
    const auto live = watchGradebook(env.db, classId, got.sink());
    // Both valid states are read once before the damage, which shows that the later error comes
    // from the changed name alone.
    ASSERT_TRUE(waitUntil([&] { return got.latest() != nullptr; }));
    EXPECT_EQ(got.latest()->entry(exam, ben)->state, GradeState::absent);
    EXPECT_EQ(got.latest()->entry(exam, anna)->state, GradeState::graded);

    // Names are case-sensitive: "Graded" is not a state.
    exec(env.database(), "UPDATE grade_entries SET state = 'Graded' WHERE student_id = ?1", anna);
    // The row was changed by plain SQL and not through a repository, so the reload is requested
    // here.
    live->reload();
    ASSERT_TRUE(waitUntil([&] { return got.last().hasError(); }));
    // The message must contain the unknown name, so that whoever reads it can find the damaged
    // value.
    EXPECT_THAT(text(got.last().errorMessage()), testing::HasSubstr("Graded"));
    // Capturing without a watch fails for the same reason, there as an exception instead of a
    // delivered error.
    EXPECT_THROW(env.capture(classId), std::invalid_argument);
}

namespace {

// Runs the local time of this process in another time zone until destroyed.
class LocalTimeZone {
public:
    // The old value is saved by the initialisers, which run before the body overwrites it. Whether
    // TZ was set at all is kept separately, since an empty value and an unset one look the same in
    // the byte array.
    explicit LocalTimeZone(const char* zone)
        : previous_(qgetenv("TZ"))
        , hadPrevious_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Changing the variable is not enough: tzset makes the C library read it again. The
        // destructor needs the call for the same reason.
        tzset();
    }
    ~LocalTimeZone()
    {
        if (hadPrevious_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

// Takes the moment in UTC because local times between 02:00 and 03:00 occur twice on the night of
// the change. Only the UTC time says which one is meant.
QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toLocalTime();
}

} // namespace

TEST_F(GradebookTest, MomentsAreComparedAsMomentsAcrossDaylightSavingChanges)
{
    // In Berlin the clocks go back from 03:00 summer time to 02:00 winter
    // time on 27 October 2024, so 02:30 summer time comes before 02:15 winter
    // time, although its wall-clock time is later.
    LocalTimeZone berlin("Europe/Berlin");
    // The zone is set before any moment is created, since utc() converts to local time as it runs.
    const auto subject = addSubject("Mathematik");
    const auto track = addTrack(subject, "Schriftlich", 1);
    const auto leaver = addStudent("Ben", "Bode");
    // 01:15 UTC is 02:15 in winter time, one hour ahead of UTC. The 00:30 UTC used below is 02:30
    // in summer time, two hours ahead, and so 45 minutes earlier.
    const auto winter0215 = addExam(track, utc(2024, 10, 27, 1, 15), "02:15 Winterzeit");
    const auto march = addExam(track, utc(2025, 3, 10, 23, 0), "März");
    const auto summer0230 = addExam(track, utc(2024, 10, 27, 0, 30), "02:30 Sommerzeit");
    addExam(track, utc(2024, 8, 31, 22, 0), "September");
    addExam(track, utc(2024, 10, 26, 23, 45), "01:45 Sommerzeit");
    // Makes sure that the zone change has taken effect. In another zone the clock times would not
    // overlap and the order below would prove little.
    ASSERT_EQ(utc(2024, 10, 27, 0, 30).time(), QTime(2, 30));
    ASSERT_EQ(utc(2024, 10, 27, 1, 15).time(), QTime(2, 15));

    // Deactivated at 02:20 winter time: the exam created at 02:30 summer time
    // was created before, the one at 02:15 winter time too, March's after.
    await(env.students->setActive(leaver, false));
    exec(env.database(), "UPDATE students SET deactivated_at = ?1", utc(2024, 10, 27, 1, 20).toSecsSinceEpoch());
    // Sets each exam's creation to its own date, so that the checks on taking part use the same
    // moments around the clock change.
    exec(env.database(), "UPDATE exams SET created_at = date");

    const auto book = gradebook();
    EXPECT_THAT(rowNames(book->exams()),
        ElementsAre("September", "01:45 Sommerzeit", "02:30 Sommerzeit", "02:15 Winterzeit", s("März").toStdString()));
    // The second half starts on 1 February (winter time): summer exams before.
    EXPECT_THAT(rowNames(book->termExams(*book->track(track), Term::midterm)),
        ElementsAre("September", "01:45 Sommerzeit", "02:30 Sommerzeit", "02:15 Winterzeit"));
    const Student& b = *book->student(leaver);
    // By wall clock, 02:30 lies after the deactivation at 02:20, and the leaver would be left out.
    // As moments, 00:30 UTC comes before 01:20 UTC, so he takes part.
    EXPECT_TRUE(book->participates(b, *book->exam(summer0230)));
    EXPECT_TRUE(book->participates(b, *book->exam(winter0215)));
    EXPECT_FALSE(book->participates(b, *book->exam(march)));
}
