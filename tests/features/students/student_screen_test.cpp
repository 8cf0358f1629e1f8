// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "features/students/grade_badges.h"
#include "features/students/student_page.h"
#include "features/students/student_screen.h"
#include "features/students/student_subject_card.h"
#include "features/students/term_grade_row.h"
#include "testkit/await.h"
#include "testkit/class_data_env.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::day;
using testkit::scalar;

// The real program on a class "7a" (2024) with the student Anna Arndt and a
// classmate, "Mathe" with "Schriftlich" (weight 2) and "Mündlich" (weight
// 1), and "Kunst" without tracks.
class StudentScreenTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test seeds its own data and may
    // change grades or remove students without touching the others.
    void SetUp() override
    {
        // Every step is awaited because the next ones need its id: students and subjects hang on
        // classId, tracks on maths, exams on written.
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            anna = await(
                s.studentRepository->create(classId, {QStringLiteral("Anna"), QStringLiteral("Arndt"), {}, {}}));
            ben = await(s.studentRepository->create(classId, {QStringLiteral("Ben"), QStringLiteral("Bode"), {}, {}}));
            maths = await(s.subjectRepository->createSubject(classId, QStringLiteral("Mathe")));
            // The id is dropped because the tests reach this subject through its card, which comes
            // second after "Mathe".
            await(s.subjectRepository->createSubject(classId, QStringLiteral("Kunst")));
            written = await(s.subjectRepository->createTrack(maths, QStringLiteral("Schriftlich"), 2));
            oral = await(s.subjectRepository->createTrack(maths, QStringLiteral("Mündlich"), 1));
            // All three exams belong to "Schriftlich", so "Mündlich" stays empty and shows what a
            // track without grades looks like. The badges are expected in the order of these
            // dates.
            first = await(s.examRepository->create(written, day(2024, 10, 8), QStringLiteral("1")));
            second = await(s.examRepository->create(written, day(2024, 11, 12), QStringLiteral("2")));
            third = await(s.examRepository->create(written, day(2024, 12, 3), QStringLiteral("3")));
        });
        ToastHost::forWidget(app())->setLifetime(600000);
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }

    // Goes to the student's page and waits until it shows this student. Gives null when that does
    // not happen in time, so callers assert on the result before they use it.
    StudentScreen* open(std::int64_t studentId)
    {
        running->router().go(Routes::student(classId, studentId));
        StudentScreen* screen = nullptr;
        const bool shown = waitUntil([&] {
            // The page is looked up anew on each poll because navigation may replace it. The cast
            // gives null for a page of another kind, and shownPage() is then not called.
            screen = qobject_cast<StudentScreen*>(running->page());
            auto* page = screen ? shownPage(screen) : nullptr;
            return page && page->studentId() == studentId;
        });
        return shown ? screen : nullptr;
    }
    static StudentPage* shownPage(StudentScreen* screen)
    {
        // Null while the view holds something other than a StudentPage. open() polls on this, and
        // the other callers rely on open() having succeeded.
        return qobject_cast<StudentPage*>(testkit::child<AsyncView>(screen, "studentView")->content());
    }
    // The index has to be valid. Cards stand in subject order: 0 is "Mathe", 1 is "Kunst".
    static StudentSubjectCard* card(StudentScreen* screen, int index) { return shownPage(screen)->cards().at(index); }
    static QList<TrackGradesLine*> lines(StudentSubjectCard* card)
    {
        // Sorted by position on screen, so index 0 is "Schriftlich" and 1 is "Mündlich" whatever
        // order the widgets were made in.
        return testkit::shownTopToBottom<TrackGradesLine>(card, "trackGradesLine");
    }
    static QStringList badgeTexts(TrackGradesLine* line)
    {
        QStringList texts;
        for (const GradeBadges::Badge& badge : testkit::child<GradeBadges>(line, "gradeBadges")->badges())
            texts << badge.text;
        return texts;
    }
    // `row` is an object name, "midtermRow" or "finalTermRow". The row is looked up first because
    // both rows contain a child called "termGradeBox", and a search from the card could not tell
    // them apart.
    static TermGradeBox* box(StudentSubjectCard* card, const char* row)
    {
        return testkit::child<TermGradeBox>(testkit::child<QWidget>(card, row), "termGradeBox");
    }
    static QPushButton* reset(StudentSubjectCard* card, const char* row)
    {
        return testkit::child<QPushButton>(testkit::child<QWidget>(card, row), "resetTermGradeButton");
    }

    // Empty until SetUp() starts the program, because the seeding function needs the finished
    // fixture to store its ids in.
    std::optional<testkit::RunningApp> running;
    std::int64_t classId = 0, anna = 0, ben = 0, maths = 0, written = 0, oral = 0, first = 0, second = 0, third = 0;
};

TEST_F(StudentScreenTest, ShowsTheStudentWithResultsPerTrack)
{
    auto& exams = *services().examRepository;
    // Results are stored before the page opens, so this test covers the first load. The next test
    // writes while the page is shown.
    await(exams.setGrade(first, anna, Grade(2, Tendency::minus)));
    await(exams.setAbsent(second, anna, true));
    await(exams.setGrade(third, anna, Grade(3)));
    StudentScreen* screen = open(anna);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(testkit::child<QLabel>(shownPage(screen), "studentName")->text(), QStringLiteral("Anna Arndt"));
    // The class stores only the year it starts in: 2024 is shown as "24/25".
    EXPECT_EQ(testkit::child<QLabel>(shownPage(screen), "studentClassLine")->text(), QStringLiteral("7a · 24/25"));
    EXPECT_TRUE(testkit::child<QPushButton>(shownPage(screen), "studentReportButton")->isEnabled());

    // Stops here on a wrong number, since both cards are accessed by index below.
    ASSERT_EQ(shownPage(screen)->cards().size(), 2);
    StudentSubjectCard* mathe = card(screen, 0);
    EXPECT_EQ(mathe->shownTexts(), QStringList {QStringLiteral("Mathe")});
    const auto mathsLines = lines(mathe);
    ASSERT_EQ(mathsLines.size(), 2);
    // The absence does not count: (2.33 + 3) / 2.
    EXPECT_EQ(mathsLines[0]->shownTexts(), (QStringList {"Schriftlich (2)", "Ø 2,7"}));
    // The absence keeps its badge between the two grades although the average leaves it out: three
    // badges, two numbers averaged.
    EXPECT_EQ(badgeTexts(mathsLines[0]), (QStringList {"2-", "abw.", "3"}));
    EXPECT_EQ(mathsLines[1]->shownTexts(), (QStringList {"Mündlich (1)", "Noch keine Noten.", "Ø –"}));
    EXPECT_EQ(box(mathe, "midtermRow")->accessibleName(), QStringLiteral("Halbjahresnote Mathe"));
    // What is painted is read as well: the badges with their track and
    // average, the selection with the average beside it.
    EXPECT_EQ(testkit::child<GradeBadges>(mathsLines[0], "gradeBadges")->accessibleDescription(),
        QStringLiteral("Schriftlich (2), Ø 2,7"));
    // The weights 2 and 1 change nothing here: "Mündlich" has no grades, so the subject's average
    // is that of "Schriftlich", 2.665, shown as "2,7".
    EXPECT_EQ(testkit::child<TermGradeRow>(mathe, "midtermRow")->shownTexts(),
        (QStringList {"Halbjahresnote", "Durchschnitt 2,7"}));
    EXPECT_EQ(box(mathe, "midtermRow")->accessibleDescription(), QStringLiteral("Durchschnitt 2,7"));

    // A subject without tracks says where to create them and still offers
    // both term grades.
    StudentSubjectCard* art = card(screen, 1);
    EXPECT_EQ(art->shownTexts(), (QStringList {"Kunst", "Lege zuerst im Reiter „Fächer“ Bereiche an."}));
    EXPECT_EQ(art->accessibleName(), QStringLiteral("Kunst"));
    EXPECT_EQ(art->accessibleDescription(), QStringLiteral("Lege zuerst im Reiter „Fächer“ Bereiche an."));
    EXPECT_TRUE(lines(art).isEmpty());
    EXPECT_EQ(box(art, "midtermRow")->shownText(), QStringLiteral("–"));
    EXPECT_EQ(box(art, "finalTermRow")->shownText(), QStringLiteral("–"));
    EXPECT_FALSE(reset(art, "finalTermRow")->isVisible());

    // A badge names its exam and opens it.
    auto* badges = testkit::child<GradeBadges>(mathsLines[0], "gradeBadges");
    EXPECT_EQ(badges->badges().at(1).tip, QStringLiteral("2 · 12.11.2024"));
    // The badges are painted by one widget and are no widgets themselves, so the click has to aim
    // at the middle of the second badge's rectangle. Index 1 is the exam Anna missed, which shows
    // that an absence can be opened too.
    QTest::mouseClick(badges, Qt::LeftButton, {}, badges->badgeRect(1).center());
    EXPECT_EQ(running->router().location(), Routes::exam(classId, second));
}

TEST_F(StudentScreenTest, TermGradesFollowSuggestionOverrideAndReset)
{
    StudentScreen* screen = open(anna);
    ASSERT_NE(screen, nullptr);
    StudentSubjectCard* mathe = card(screen, 0);
    // This pointer is used to the end of the test, so the box has to survive each update in place;
    // rebuilding the card on a change would leave it dangling.
    TermGradeBox* year = box(mathe, "finalTermRow");
    // No results: nothing to suggest.
    EXPECT_EQ(year->shownText(), QStringLiteral("–"));
    EXPECT_FALSE(reset(mathe, "finalTermRow")->isVisible());

    // Written past the page, straight to the repository: the open page has to notice the change by
    // itself. A single 2 gives an average of 2 and so the suggestion 2.
    await(services().examRepository->setGrade(first, anna, Grade(2)));
    EXPECT_TRUE(waitUntil([&] { return year->shownText() == QStringLiteral("2 (Vorschlag)"); }));
    EXPECT_TRUE(year->isSuggestion());
    EXPECT_FALSE(reset(mathe, "finalTermRow")->isVisible());

    // Imitates a user's choice. QComboBox does not emit activated() when the index is set by code,
    // so the signal is emitted by hand. Grades start at index 0: grade 4 is index 3.
    const auto choose = [&](int grade) {
        year->setCurrentIndex(grade - 1);
        emit year->activated(grade - 1);
    };
    // Reads the table itself, to tell a stored grade from a suggestion that is only displayed. The
    // query does not name the subject, which suffices while only "Mathe" gets a term grade.
    // Without a row the result is -1, as the check after the reset expects.
    const auto stored = [&] {
        return scalar(
            *services().database, "SELECT grade FROM term_grades WHERE student_id = ?1 AND term = 'finalTerm'", anna);
    };

    // The suggestion chosen explicitly: normal look, offered to reset.
    choose(2);
    // The button appears once the stored grade has come back to the page, so the checks below need
    // no waiting of their own.
    EXPECT_TRUE(waitUntil([&] { return reset(mathe, "finalTermRow")->isVisible(); }));
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(year->shownText(), QStringLiteral("2"));
    // Equal to the suggestion, so it is stored but not a deviation; 4 against a suggested 2 is
    // one.
    EXPECT_FALSE(year->isOverridden());
    EXPECT_EQ(reset(mathe, "finalTermRow")->toolTip(), QStringLiteral("Auf Vorschlag zurücksetzen"));

    // Another grade: the warning look.
    choose(4);
    EXPECT_TRUE(waitUntil([&] { return year->isOverridden(); }));
    EXPECT_EQ(stored(), 4);
    EXPECT_EQ(reset(mathe, "finalTermRow")->toolTip(), QStringLiteral("Abweichend vom Vorschlag"));
    // The other term is untouched.
    EXPECT_EQ(box(mathe, "midtermRow")->shownText(), QStringLiteral("2 (Vorschlag)"));

    reset(mathe, "finalTermRow")->click();
    EXPECT_TRUE(waitUntil([&] { return year->shownText() == QStringLiteral("2 (Vorschlag)"); }));
    // The reset deletes the stored grade instead of writing the suggested 2, so the box can follow
    // later results again.
    EXPECT_EQ(stored(), -1);
    EXPECT_FALSE(reset(mathe, "finalTermRow")->isVisible());
}

TEST_F(StudentScreenTest, AStudentRemovedWhileShown)
{
    StudentScreen* screen = open(ben);
    ASSERT_NE(screen, nullptr);
    await(services().studentRepository->remove(ben));
    // The screen itself stays and only its content changes. The label does not exist until the
    // removal arrives, so the search has to tolerate null.
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("studentMissingText")) != nullptr; }));
    EXPECT_EQ(testkit::child<QLabel>(screen, "studentMissingText")->text(),
        QStringLiteral("Dieser Schüler existiert nicht mehr."));
}

} // namespace
} // namespace kladdora
