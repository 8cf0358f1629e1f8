// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "features/exams/entry_list.h"
#include "features/exams/entry_row.h"
#include "features/exams/exam_page.h"
#include "features/exams/exam_screen.h"
#include "features/exams/mode_toggle.h"
#include "features/exams/result_input.h"
#include "l10n/app_localizations.h"
#include "testkit/await.h"
#include "testkit/class_data_env.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"
#include "ui/widgets/screen_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::day;
using testkit::exec;
using testkit::scalar;

// Drives the exam page of the running program as a user would, with key events, clicks and the
// clipboard, then compares what the rows show with what the database holds. SetUp() seeds the
// class, open() goes to an exam and waits for rows, and enter() types into one of them. Writes
// finish asynchronously, so a test first waits with rowShows() or waitUntil() for the stored value
// to come back to the screen and only then reads the tables with stored() or storedExam(). Refused
// or repeated input is proven by changes() giving the same number before and after.
const QList<double> standard {0.92, 0.81, 0.67, 0.5, 0.3};

// The real program on a class "7a" with five students (in name order Arndt,
// Bode, Cakir, Dietz, Ernst), one subject with one track and two exams: "1"
// graded directly and "2" in points out of 20 with the standard key.
class ExamScreenTest : public testing::Test {
protected:
    // The seed lambda captures the fixture, so the ids it creates end up in the members that the
    // tests use later.
    void SetUp() override
    {
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            for (const auto& [first, last] : {std::pair {"Anna", "Arndt"}, {"Ben", "Bode"}, {"Cem", "Cakir"},
                     {"Dana", "Dietz"}, {"Emil", "Ernst"}}) {
                // The students are created in name order, so students[i] belongs to row i. Tests
                // rely on this when they pair row(screen, at) with students[at]; it ends as soon
                // as a test renames or hides a student.
                students.append(await(s.studentRepository->create(
                    classId, {QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(first), {}})));
            }
            subjectId = await(s.subjectRepository->createSubject(classId, QStringLiteral("Mathe")));
            const auto track = await(s.subjectRepository->createTrack(subjectId, QStringLiteral("Schriftlich"), 2));
            directExam = await(s.examRepository->create(track, day(2024, 10, 8), QStringLiteral("1")));
            pointsExam = await(s.examRepository->create(track, day(2024, 11, 5), QStringLiteral("2")));
            await(s.examRepository->switchToPoints(pointsExam, standard, 20));
        });
        // A notice must still be up when showsToast() polls for it, however slow the run.
        ToastHost::forWidget(app())->setLifetime(600000);
        // Qt gives keyboard focus only within the active window; without this the hasFocus()
        // checks and the commits on leaving a field would not work.
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }

    // Opens the exam and waits until its rows are there.
    ExamScreen* open(std::int64_t examId)
    {
        // Only starts the navigation; the page and its data arrive later.
        running->router().go(Routes::exam(classId, examId));
        ExamScreen* screen = nullptr;
        // Checking the exam id matters when another exam was open before, since its page may still
        // be the one shown. One row is enough here, so a test with a long list has to wait for its
        // full row count itself.
        const bool shown = waitUntil([&] {
            screen = qobject_cast<ExamScreen*>(running->page());
            auto* page = screen ? shownPage(screen) : nullptr;
            return page && page->examId() == examId && !list(screen)->rows().isEmpty();
        });
        return shown ? screen : nullptr;
    }
    // The page the screen shows now (the one before may not be deleted yet).
    static ExamPage* shownPage(ExamScreen* screen)
    {
        // The cast gives null while the view shows something other than an exam page. list(),
        // row() and input() do not check for that, so they need a successful open() first.
        return qobject_cast<ExamPage*>(testkit::child<AsyncView>(screen, "examView")->content());
    }
    // Looked up anew on every call, as are row() and input(), because a change of grading mode
    // replaces the rows and a kept pointer would refer to the old ones.
    static EntryList* list(ExamScreen* screen) { return testkit::child<EntryList>(shownPage(screen), "entryList"); }
    EntryRow* row(ExamScreen* screen, int index) const { return list(screen)->rows().at(index); }
    ResultInput* input(ExamScreen* screen, int index) const { return row(screen, index)->input(); }

    // Types `text` into the row's input as the teacher does, replacing what
    // is there, and presses Enter.
    void enter(ExamScreen* screen, int index, const QString& text)
    {
        // With an empty `text` nothing is typed and the selected old text stays, so this cannot
        // clear a field; tests that want that call clear() on the input.
        ResultInput* field = input(screen, index);
        field->setFocus();
        // The first typed character replaces the selection, so a "12,5" left in the field does not
        // become part of the new text.
        field->selectAll();
        // QTest types ASCII only; other characters arrive as input would.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(field, c.toLatin1());
            else
                field->insert(QString(c));
        }
        // Enter commits the text. If it is accepted, the focus moves to the next row that takes
        // input; if it is refused, it stays here.
        QTest::keyClick(field, Qt::Key_Return);
    }

    // No value means that the student has no row in the table. An absent student does have one,
    // with the state `absent`, so the two cases stay apart.
    std::optional<GradeEntry> stored(std::int64_t examId, std::int64_t studentId) const
    {
        return await(database().run([=](SqlContext& ctx) -> std::optional<GradeEntry> {
            // The column list and GradeEntry::read() come from the same type and have to agree on
            // the order of the columns.
            Statement st = ctx.prepare(std::string("SELECT ") + GradeEntry::columns
                + " FROM grade_entries WHERE exam_id = ?1 AND student_id = ?2");
            st.bind(1, examId);
            st.bind(2, studentId);
            if (!st.step())
                return std::nullopt;
            return GradeEntry::read(st);
        }));
    }
    // Rows changed on the database's connection so far. Reading it goes
    // through the worker's queue, so every write asked for before is counted.
    std::int64_t changes() const { return scalar(database(), "SELECT total_changes()"); }

    // Only for an exam that exists, as there is no empty result as in stored(). Tests of a
    // deletion count the rows in `exams` instead.
    Exam storedExam(std::int64_t examId) const
    {
        return await(database().run([=](SqlContext& ctx) {
            Statement st = ctx.prepare(std::string("SELECT ") + Exam::columns + " FROM exams WHERE id = ?1");
            st.bind(1, examId);
            st.step();
            return Exam::read(st);
        }));
    }

    // Waits until the row shows the stored text (the gradebook has arrived).
    bool rowShows(ExamScreen* screen, int index, const QString& saved) const
    {
        // Compares the saved text, not the text in the input: the two differ while someone is
        // typing, and a refused text does not become the saved one.
        return waitUntil([&] { return row(screen, index)->savedText() == saved; });
    }
    bool showsToast(const QString& text) const
    {
        return waitUntil([&] { return testkit::toastTexts(app()).contains(text); });
    }

    std::optional<testkit::RunningApp> running;
    std::int64_t classId = 0, subjectId = 0, directExam = 0, pointsExam = 0;
    QList<std::int64_t> students;
};

const QString invalidGrade = QStringLiteral("Ungültige Note. Erlaubt: 1+ bis 5-, 6.");
// The 20 is the total that SetUp() gives `pointsExam`; the two have to change together.
const QString invalidPoints = QStringLiteral("Ungültige Punkte. Erlaubt: 0 bis 20 in halben Punkten.");

TEST_F(ExamScreenTest, HeaderShowsExamSubjectTrackAndDate)
{
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    auto* page = shownPage(screen);
    EXPECT_EQ(page->title(), QStringLiteral("1"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Mathe · Schriftlich · 08.10.2024"));
    EXPECT_EQ(testkit::child<QPushButton>(screen, "subjectButton")->text(), QStringLiteral("Mathe"));
    EXPECT_TRUE(testkit::child<QPushButton>(screen, "examReportButton")->isEnabled());
    EXPECT_EQ(testkit::child<ModeToggle>(screen, "modeToggle")->accessibleName(), QStringLiteral("Bewertung"));
    EXPECT_EQ(list(screen)->rows().size(), 5);
    EXPECT_EQ(input(screen, 0)->placeholderText(), QStringLiteral("z. B. 2-"));
    EXPECT_TRUE(input(screen, 0)->suffix().isEmpty());
    EXPECT_FALSE(testkit::child<QLabel>(screen, "participantsHidden")->isVisible());

    // The second exam opens in the same running program, so this also covers the change from a
    // direct page to a points page.
    ExamScreen* points = open(pointsExam);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(input(points, 0)->placeholderText(), QStringLiteral("–"));
    EXPECT_EQ(input(points, 0)->suffix(), QStringLiteral("/ 20"));

    // Searched below the shown page and not below the screen, where the page of the first exam may
    // still exist with a button of the same name.
    testkit::child<QPushButton>(shownPage(points), "subjectButton")->click();
    // No wait is needed, as the click changes the location before it returns.
    EXPECT_EQ(running->router().location(), Routes::subject(classId, subjectId));
}

TEST_F(ExamScreenTest, GradeTextsAreAcceptedOrRefused)
{
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    // Blanks are ignored and a typed en dash counts as a minus, while the stored form uses the
    // plain hyphen. A 6 takes no tendency, so "6-" is refused although "2-" is fine.
    const struct {
        const char* typed;
        std::optional<Grade> grade; // none: refused
        const char* shown;
    } cases[] = {
        {"2+", Grade(2, Tendency::plus), "2+"},
        {" 2 + ", Grade(2, Tendency::plus), "2+"},
        {"2–", Grade(2, Tendency::minus), "2-"},
        {"6", Grade(6), "6"},
        {"1", Grade(1), "1"},
        {"6-", std::nullopt, ""},
        {"7", std::nullopt, ""},
        {"2++", std::nullopt, ""},
        {"2,5", std::nullopt, ""},
        {"0", std::nullopt, ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case on a fresh entry: alternate between two students.
        const int at = index++ % 2;
        // Takes away the entry of the case before, so an accepted text has to create a new one.
        exec(database(), "DELETE FROM grade_entries");
        ASSERT_TRUE(rowShows(screen, at, QString()));
        // Read after the DELETE, because total_changes() counts deleted rows too.
        const auto before = changes();
        enter(screen, at, QString::fromUtf8(c.typed));
        if (c.grade) {
            EXPECT_TRUE(rowShows(screen, at, QString::fromUtf8(c.shown)));
            const auto entry = stored(directExam, students[at]);
            ASSERT_TRUE(entry);
            // A grade is stored in two columns, the whole grade and the offset of its tendency, so
            // both are compared: "2+" must not pass as a plain 2.
            EXPECT_EQ(entry->grade, c.grade->value());
            EXPECT_EQ(entry->tendency, tendencyOffset(c.grade->tendency()));
            EXPECT_TRUE(input(screen, at)->error().isEmpty());
        } else {
            // The row's saved text is empty before and after a refusal, so there is nothing on the
            // page to wait for; the counter shows that no write was asked for.
            EXPECT_EQ(changes(), before);
            EXPECT_EQ(input(screen, at)->error(), invalidGrade);
            EXPECT_EQ(input(screen, at)->toolTip(), invalidGrade);
            EXPECT_TRUE(input(screen, at)->property("resultError").toBool());
            // The focus stays for the correction.
            EXPECT_TRUE(input(screen, at)->hasFocus());
        }
    }
}

TEST_F(ExamScreenTest, PointTextsAreAcceptedOrRefusedAndGradedByTheKey)
{
    ExamScreen* screen = open(pointsExam);
    ASSERT_NE(screen, nullptr);
    // The grade follows from the share of the 20 points. 12.5 / 20 = 0.625 lies below 0.67 but
    // above 0.5, the fourth bound, which makes a 4. 18.5 / 20 = 0.925 is just above 0.92, so still
    // a 1, and 0 lies below the last bound, 0.3, so a 6. Refused are 20,5 (over the total), 12,3
    // (not a half point), a negative number and a word.
    const struct {
        const char* typed;
        std::optional<double> points;
        const char* shown;
        const char* grade;
    } cases[] = {
        {"12,5", 12.5, "12,5", "4"},
        {"12.5", 12.5, "12,5", "4"},
        {"0", 0.0, "0", "6"},
        {"20", 20.0, "20", "1"},
        {"18,5", 18.5, "18,5", "1"},
        {"20,5", std::nullopt, "", ""},
        {"12,3", std::nullopt, "", ""},
        {"-1", std::nullopt, "", ""},
        {"zwölf", std::nullopt, "", ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int at = index++ % 2;
        exec(database(), "DELETE FROM grade_entries");
        ASSERT_TRUE(rowShows(screen, at, QString()));
        const auto before = changes();
        enter(screen, at, QString::fromUtf8(c.typed));
        if (c.points) {
            EXPECT_TRUE(rowShows(screen, at, QString::fromUtf8(c.shown)));
            // Comma and point give the same number, while the row shows the comma in both cases.
            EXPECT_EQ(stored(pointsExam, students[at])->points, c.points);
            EXPECT_EQ(row(screen, at)->shownGrade(), QString::fromUtf8(c.grade));
            // Read out with the row, as it is shown beside the input.
            EXPECT_EQ(row(screen, at)->accessibleDescription(), QStringLiteral("Note ") + QString::fromUtf8(c.grade));
        } else {
            EXPECT_EQ(changes(), before);
            EXPECT_EQ(input(screen, at)->error(), invalidPoints);
        }
    }
}

TEST_F(ExamScreenTest, ACutNameShowsWholeAsTheToolTipOverTheName)
{
    const QString longName = QStringLiteral("Dietz-") + QString(120, QLatin1Char('x'));
    // Changed before the screen opens, so the first rows built already carry the long name.
    exec(database(), "UPDATE students SET last_name = ?1 WHERE id = ?2", longName, students[3]);
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    EntryRow* dietz = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (EntryRow* r : list(screen)->rows())
            dietz = r->shownName().startsWith(longName) ? r : dietz;
        // The positions below are worked out from the row's geometry, which means nothing until
        // the row is laid out.
        return dietz && dietz->isVisible() && dietz->width() > 0;
    }));
    EXPECT_EQ(dietz->shownName(), longName + QStringLiteral(", Dana"));
    EXPECT_EQ(dietz->accessibleName(), longName + QStringLiteral(", Dana"));

    // Over the name: the whole name. Over the input beside it: no name.
    const auto tipAt = [&](const QPoint& at) {
        // Sent to the row both times, also for the point over the input, so it is the row that has
        // to decide by the position whether to show the name.
        QHelpEvent help(QEvent::ToolTip, at, dietz->mapToGlobal(at));
        QApplication::sendEvent(dietz, &help);
    };
    // Half of the input's left edge lies in the space before the input, where the name is: with
    // the input at x = 200 this is x = 100.
    tipAt(QPoint(dietz->input()->x() / 2, dietz->height() / 2));
    EXPECT_TRUE(waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == dietz->shownName(); }));
    tipAt(dietz->input()->geometry().center());
    // Qt may hide a tool tip with a short delay, so this waits as well.
    EXPECT_TRUE(waitUntil([&] { return !QToolTip::isVisible(); }));
}

TEST_F(ExamScreenTest, SameValueWritesNothingAndClearingRemovesTheEntry)
{
    // Stored before `before` is read, so this write does not count as one of the page.
    await(services().examRepository->setPoints(pointsExam, students[0], 12.5));
    ExamScreen* screen = open(pointsExam);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(rowShows(screen, 0, QStringLiteral("12,5")));

    // The stored value typed again, also written another way, and leaving.
    auto before = changes();
    for (const QString& same : {QStringLiteral("12,5"), QStringLiteral(" 12.5 ")}) {
        // " 12.5 " reads as the same 12.5 that is stored, so the comparison has to be by value and
        // not by text.
        enter(screen, 0, same);
        // Leaving a field commits it as Enter does; moving the focus away checks that this path
        // does not write the same value either.
        input(screen, 2)->setFocus();
    }
    EXPECT_EQ(changes(), before);

    // Cleared and left with Tab: the entry goes, and so does the grade.
    input(screen, 0)->setFocus();
    input(screen, 0)->clear();
    QTest::keyClick(input(screen, 0), Qt::Key_Tab);
    EXPECT_TRUE(rowShows(screen, 0, QString()));
    // The row is gone from the table, not just its points set to nothing.
    EXPECT_EQ(stored(pointsExam, students[0]), std::nullopt);
    EXPECT_TRUE(row(screen, 0)->shownGrade().isEmpty());
}

TEST_F(ExamScreenTest, EnterMovesDownAndTheArrowsMoveBothWays)
{
    // Done before opening, as the rows are sorted by last name. From here on students[i] no longer
    // matches row i: row 1 is Cakir, students[2].
    exec(database(), "UPDATE students SET last_name = 'Zorn' WHERE id = ?1", students[1]);
    // Puts a row without an enabled input right below the last one that can be filled, which the
    // Enter check further down needs.
    await(services().examRepository->setAbsent(directExam, students[1], true));
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    // Zorn (absent) is last now: Arndt, Cakir, Dietz, Ernst, Zorn.
    EntryRow* absent = row(screen, 4);
    ASSERT_EQ(absent->studentId(), students[1]);
    EXPECT_FALSE(absent->input()->isEnabled());
    EXPECT_TRUE(absent->input()->text().isEmpty());
    EXPECT_TRUE(testkit::child<QCheckBox>(absent, "absentBox")->isChecked());

    enter(screen, 0, QStringLiteral("2"));
    EXPECT_TRUE(input(screen, 1)->hasFocus());
    QTest::keyClicks(input(screen, 1), QStringLiteral("3-"));
    // The arrow key commits as Enter does: "3-" is expected as saved text below although Enter was
    // not pressed in this row.
    QTest::keyClick(input(screen, 1), Qt::Key_Down);
    EXPECT_TRUE(input(screen, 2)->hasFocus());
    QTest::keyClick(input(screen, 2), Qt::Key_Up);
    EXPECT_TRUE(input(screen, 1)->hasFocus());
    EXPECT_TRUE(rowShows(screen, 0, QStringLiteral("2")));
    EXPECT_TRUE(rowShows(screen, 1, QStringLiteral("3-")));

    // Enter on the last row that takes input (the absent one cannot) writes
    // and keeps the focus there.
    enter(screen, 3, QStringLiteral("4"));
    EXPECT_TRUE(rowShows(screen, 3, QStringLiteral("4")));
    EXPECT_TRUE(input(screen, 3)->hasFocus());

    // Clearing "Abwesend" leaves the student without an entry.
    testkit::child<QCheckBox>(absent, "absentBox")->click();
    // The row takes input again only after the change has come back from the database, so the
    // table can be read right after this.
    EXPECT_TRUE(waitUntil([&] { return absent->takesInput(); }));
    EXPECT_EQ(stored(directExam, students[1]), std::nullopt);
}

TEST_F(ExamScreenTest, TypingAndFocusSurviveWritesOfOtherRows)
{
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    EntryRow* first = row(screen, 0);
    input(screen, 0)->setFocus();
    // Typed without Enter, so this text exists only in the input.
    QTest::keyClicks(input(screen, 0), QStringLiteral("2"));

    // Another row changes underneath (as another write would).
    await(services().examRepository->setGrade(directExam, students[3], Grade(5)));
    EXPECT_TRUE(rowShows(screen, 3, QStringLiteral("5")));
    EXPECT_EQ(row(screen, 3)->input()->text(), QStringLiteral("5"));
    // The same row object as before: a new gradebook updates the rows in place. Building them anew
    // would lose the typed text and the focus.
    EXPECT_EQ(row(screen, 0), first);
    EXPECT_EQ(input(screen, 0)->text(), QStringLiteral("2"));
    EXPECT_TRUE(input(screen, 0)->hasFocus());

    // Even its own stored value leaves the text being typed alone.
    await(services().examRepository->setGrade(directExam, students[0], Grade(4)));
    // Saved text and input now differ, "4" against "2". The wait shows that the new value did
    // arrive, so the next check does not pass merely by being early.
    EXPECT_TRUE(rowShows(screen, 0, QStringLiteral("4")));
    EXPECT_EQ(input(screen, 0)->text(), QStringLiteral("2"));
}

TEST_F(ExamScreenTest, DeactivatedStudentsWithoutEntryAreHiddenAndCounted)
{
    // Cakir left before the exam; Dietz too, but has a result.
    for (const auto id : {students[2], students[3]}) {
        // The leaving time is worked out from the exam's created_at, not from its date: 86400
        // seconds earlier is one day before the exam was entered.
        exec(database(),
            "UPDATE students SET active = 0, deactivated_at = (SELECT created_at FROM exams WHERE id = ?1) - 86400 "
            "WHERE id = ?2",
            directExam, id);
    }
    // This entry is the only difference between the two who left: it keeps Dietz in the list,
    // while Cakir is only counted.
    await(services().examRepository->setGrade(directExam, students[3], Grade(3)));
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    QList<std::int64_t> shown;
    for (EntryRow* r : list(screen)->rows())
        shown << r->studentId();
    EXPECT_EQ(shown, (QList<std::int64_t> {students[0], students[1], students[3], students[4]}));
    auto* note = testkit::child<QLabel>(screen, "participantsHidden");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), AppLocalizations::of().participantsHidden(1));
    // Row 2 is Dietz here, because the hidden Cakir does not take up a row.
    EXPECT_TRUE(row(screen, 2)->showsInactive());
}

TEST_F(ExamScreenTest, SwitchingToPointsAsksForTheTotal)
{
    // No default preset (the last one cannot be deleted through the program).
    exec(database(), "DELETE FROM distribution_presets");
    // One grade and one absence, to tell apart at the end what the change of mode drops and what
    // it keeps.
    await(services().examRepository->setGrade(directExam, students[0], Grade(2)));
    await(services().examRepository->setAbsent(directExam, students[1], true));
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    auto* toggle = testkit::child<ModeToggle>(screen, "modeToggle");
    auto* pointsSegment = testkit::child<QPushButton>(toggle, "pointsSegment");

    // Cancelling is silent; a total that is zero, not a number or not in half points brings a
    // notice. None of the four may change the exam.
    const struct {
        std::optional<const char*> typed; // none: cancelled
        bool notice;
    } refused[] = {{std::nullopt, false}, {"0", true}, {"zwanzig", true}, {"12,3", true}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed.value_or("cancelled"));
        const auto before = changes();
        pointsSegment->click();
        auto* prompt = testkit::shownDialog<PromptTextDialog>(app());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->title(), QStringLiteral("Auf Punktebewertung umstellen?"));
        EXPECT_EQ(testkit::child<QLineEdit>(prompt, "promptInput")->text(), QStringLiteral("20"));
        if (c.typed) {
            testkit::child<QLineEdit>(prompt, "promptInput")->setText(QString::fromUtf8(*c.typed));
            testkit::child<QPushButton>(prompt, "confirmButton")->click();
        } else {
            testkit::child<QPushButton>(prompt, "cancelButton")->click();
        }
        // The toggle has to be back on the stored mode before the next round clicks the points
        // segment again.
        EXPECT_TRUE(waitUntil([&] { return toggle->selected() == GradingMode::direct; }));
        if (c.notice) {
            EXPECT_TRUE(showsToast(QStringLiteral("Ungültiger Notenschlüssel: Gesamtpunkte in halben Punkten, Grenzen "
                                                  "zwischen 0 und 100 % und von Note 1 bis 5 fallend.")));
        }
        EXPECT_EQ(changes(), before);
    }

    // An empty total asks for a number, not a name, and the prompt stays.
    {
        const auto before = changes();
        pointsSegment->click();
        auto* asking = testkit::shownDialog<PromptTextDialog>(app());
        ASSERT_NE(asking, nullptr);
        testkit::child<QLineEdit>(asking, "promptInput")->setText(QStringLiteral("  "));
        testkit::child<QPushButton>(asking, "confirmButton")->click();
        auto* hint = testkit::child<QLabel>(asking, "emptyTextLine");
        EXPECT_TRUE(waitUntil([&] { return hint->isVisible(); }));
        EXPECT_EQ(hint->text(), QStringLiteral("Bitte eine Zahl eingeben."));
        EXPECT_TRUE(asking->isVisible());
        // The prompt is still open after the hint and has to be closed here, or the next part
        // would find it in place of its own.
        testkit::child<QPushButton>(asking, "cancelButton")->click();
        EXPECT_TRUE(waitUntil([&] { return toggle->selected() == GradingMode::direct; }));
        EXPECT_EQ(changes(), before);
    }

    // Accepted: the built-in key, grades dropped, absences kept.
    pointsSegment->click();
    auto* prompt = testkit::shownDialog<PromptTextDialog>(app());
    ASSERT_NE(prompt, nullptr);
    testkit::child<QLineEdit>(prompt, "promptInput")->setText(QStringLiteral("30"));
    testkit::child<QPushButton>(prompt, "confirmButton")->click();
    // The new total beside the input shows that the page has taken over the changed exam; input()
    // is looked up in each try because the row may be replaced meanwhile.
    EXPECT_TRUE(waitUntil([&] { return input(screen, 0)->suffix() == QStringLiteral("/ 30"); }));
    const Exam exam = storedExam(directExam);
    EXPECT_EQ(exam.mode, GradingMode::points);
    EXPECT_EQ(exam.totalPoints, 30.0);
    // With no preset left, the key can only be the built-in one, which has the same bounds as
    // `standard`.
    EXPECT_EQ(exam.bounds, standard);
    EXPECT_EQ(stored(directExam, students[0]), std::nullopt);
    EXPECT_EQ(stored(directExam, students[1])->state, GradeState::absent);
    EXPECT_EQ(toggle->selected(), GradingMode::points);
}

TEST_F(ExamScreenTest, SwitchingToDirectKeepsTheGradesAndUsesTheDefaultPresetNextTime)
{
    await(services().examRepository->setPoints(pointsExam, students[0], 17));
    // Differs from `standard` in all five bounds, so the check at the end cannot pass with the key
    // the exam had before.
    const QList<double> preset {0.9, 0.8, 0.6, 0.45, 0.2};
    // The inner call creates the preset and gives the id that the outer one makes the default.
    await(services().presetRepository->setDefault(
        await(services().presetRepository->create(QStringLiteral("Oberstufe"), preset))));
    ExamScreen* screen = open(pointsExam);
    ASSERT_NE(screen, nullptr);
    auto* toggle = testkit::child<ModeToggle>(screen, "modeToggle");

    // Cancelled: nothing changes.
    testkit::child<QPushButton>(toggle, "directSegment")->click();
    auto* question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Auf direkte Bewertung umstellen?"));
    testkit::child<QPushButton>(question, "cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return toggle->selected() == GradingMode::points; }));

    testkit::child<QPushButton>(toggle, "directSegment")->click();
    question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    testkit::child<QPushButton>(question, "confirmButton")->click();
    // The rows are built anew for the mode: 17 of 20 was a 2.
    EXPECT_TRUE(waitUntil([&] { return input(screen, 0)->placeholderText() == QStringLiteral("z. B. 2-"); }));
    EXPECT_TRUE(rowShows(screen, 0, QStringLiteral("2")));
    EXPECT_EQ(storedExam(pointsExam).mode, GradingMode::direct);

    testkit::child<QPushButton>(toggle, "pointsSegment")->click();
    auto* prompt = testkit::shownDialog<PromptTextDialog>(app());
    ASSERT_NE(prompt, nullptr);
    // Confirmed with the suggested total untouched, which is where the 20 below comes from.
    testkit::child<QPushButton>(prompt, "confirmButton")->click();
    EXPECT_TRUE(waitUntil([&] { return storedExam(pointsExam).mode == GradingMode::points; }));
    EXPECT_EQ(storedExam(pointsExam).bounds, preset);
    EXPECT_EQ(storedExam(pointsExam).totalPoints, 20.0);
}

TEST_F(ExamScreenTest, PastedColumnFillsTheRowsInOneWrite)
{
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    const auto before = changes();
    input(screen, 0)->setFocus();
    // A column copied from a spreadsheet, with an empty cell for Bode.
    QGuiApplication::clipboard()->setText(QStringLiteral("2+\r\n\r\n3\r\n4-\r\n1\r\n"));
    QTest::keyClick(input(screen, 0), Qt::Key_V, Qt::ControlModifier);
    // Waits for the last filled row only. All entries come from one write and reach the page
    // together, so the other rows can be compared without waiting.
    EXPECT_TRUE(rowShows(screen, 4, QStringLiteral("1")));
    EXPECT_EQ(row(screen, 0)->savedText(), QStringLiteral("2+"));
    // The empty line uses up its row: "3" goes to Cakir and does not move up to Bode. The line
    // break at the end does not count as another line.
    EXPECT_EQ(row(screen, 1)->savedText(), QString());
    EXPECT_EQ(row(screen, 2)->savedText(), QStringLiteral("3"));
    EXPECT_EQ(row(screen, 3)->savedText(), QStringLiteral("4-"));
    // One transaction: four entries plus the checkpoint of the first change
    // in this session.
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM grade_entries"), 4);
    EXPECT_EQ(changes() - before, 5);
    EXPECT_TRUE(input(screen, 0)->hasFocus());
}

TEST_F(ExamScreenTest, PastedColumnWithARefusedLineWritesNothing)
{
    ExamScreen* screen = open(pointsExam);
    ASSERT_NE(screen, nullptr);
    const auto before = changes();
    input(screen, 1)->setFocus();
    // Starting at the second row: the third line is refused, the fifth does
    // not fit any more.
    QGuiApplication::clipboard()->setText(QStringLiteral("12\n15,5\n21\n8\n9\n"));
    // Row 1 gets 12, row 2 gets 15,5, row 3 gets 21, which is over the total of 20, and row 4 gets
    // 8. The 9 would need a sixth row.
    QTest::keyClick(input(screen, 1), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(
        showsToast(QStringLiteral("1 eingefügte Zeile passt nicht mehr in die Liste und wurde nicht übernommen.")));
    // One refused line holds back the whole column, the valid lines included.
    EXPECT_EQ(changes(), before);
    const QStringList texts {
        input(screen, 1)->text(), input(screen, 2)->text(), input(screen, 3)->text(), input(screen, 4)->text()};
    // The texts stay in the inputs although nothing was written, so the refused one can be
    // corrected in its place.
    EXPECT_EQ(texts, (QStringList {"12", "15,5", "21", "8"}));
    EXPECT_EQ(input(screen, 3)->error(), invalidPoints);
    EXPECT_TRUE(input(screen, 2)->error().isEmpty());
    EXPECT_TRUE(input(screen, 1)->hasFocus());

    // The teacher corrects the refused row and commits as usual.
    enter(screen, 3, QStringLiteral("20"));
    EXPECT_TRUE(rowShows(screen, 3, QStringLiteral("20")));
    EXPECT_TRUE(input(screen, 3)->error().isEmpty());
}

TEST_F(ExamScreenTest, LongListsGetTheirLaterRowsRightAfterTheFirstFrame)
{
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits, "Zander 00" to "Zander 39", so that sorting by name
        // keeps the order of creation, behind the first five students.
        students.append(await(services().studentRepository->create(
            classId, {QStringLiteral("Zoe"), QStringLiteral("Zander %1").arg(i, 2, 10, QLatin1Char('0')), {}, {}})));
    }
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    // open() is content with the first rows; 5 + 40 = 45 are there only once the rest has been
    // added.
    EXPECT_TRUE(waitUntil([&] { return list(screen)->rows().size() == 45; }));

    // A column pasted at once fills rows far down the list, in one write.
    const QString column = QStringLiteral("2\n").repeated(45);
    input(screen, 0)->setFocus();
    QGuiApplication::clipboard()->setText(column);
    QTest::keyClick(input(screen, 0), Qt::Key_V, Qt::ControlModifier);
    // Row 44 is the last of the 45, so its text shows that the paste reached the end of the list.
    EXPECT_TRUE(rowShows(screen, 44, QStringLiteral("2")));
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM grade_entries"), 45);
}

TEST_F(ExamScreenTest, EditDeleteAndAVanishedExam)
{
    ExamScreen* screen = open(directExam);
    ASSERT_NE(screen, nullptr);
    testkit::child<QPushButton>(screen, "editExamButton")->click();
    auto* dialog = testkit::shownDialog<QDialog>(app(), "examDialog");
    ASSERT_NE(dialog, nullptr);
    testkit::child<QLineEdit>(dialog, "examName")->setText(QStringLiteral("  Klassenarbeit "));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();
    // The blanks around the typed name are dropped before it is stored.
    EXPECT_TRUE(waitUntil([&] { return shownPage(screen)->title() == QStringLiteral("Klassenarbeit"); }));
    // Changing only the name leaves the date as it was.
    EXPECT_EQ(storedExam(directExam).date, day(2024, 10, 8));

    testkit::child<QPushButton>(screen, "deleteExamButton")->click();
    auto* question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), AppLocalizations::of().deleteExamTitle(QStringLiteral("Klassenarbeit")));
    testkit::child<QPushButton>(question, "confirmButton")->click();
    // Unlike the click on the subject button, this waits: the page leaves only after the deletion
    // has run in the database.
    EXPECT_TRUE(waitUntil([&] { return running->router().location() == Routes::subject(classId, subjectId); }));
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM exams WHERE id = ?1", directExam), 0);

    // An exam deleted elsewhere while it is shown.
    screen = open(pointsExam);
    ASSERT_NE(screen, nullptr);
    // Removed through the repository and not with the page's button, so the page hears of it only
    // through the changed data. It then stays where it is and shows a text instead of going to the
    // subject.
    await(services().examRepository->remove(pointsExam));
    // The label does not exist until the change arrives, so the wait uses findChild(), which gives
    // null for a missing widget.
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("examMissingText")) != nullptr; }));
    EXPECT_EQ(testkit::child<QLabel>(screen, "examMissingText")->text(),
        QStringLiteral("Diese Prüfung existiert nicht mehr."));
}

} // namespace
} // namespace kladdora
