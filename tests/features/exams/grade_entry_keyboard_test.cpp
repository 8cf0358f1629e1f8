// SPDX-License-Identifier: GPL-3.0-or-later
// Grade entry from the keyboard on the real exam screen over a class from the
// fixture: Tab stays in the column of inputs, "Abwesend" is reached only on
// purpose, ticking it can be taken back, refused texts say why at the row,
// and the screen opens with the focus where typing starts.

#include "data/providers/app_state.h"
#include "data/providers/services.h"
#include "data/repositories/exam_repository.h"
#include "domain/grade.h"
#include "features/exams/entry_list.h"
#include "features/exams/entry_row.h"
#include "features/exams/exam_page.h"
#include "features/exams/exam_screen.h"
#include "features/exams/result_input.h"
#include "testkit/class_fixture.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/toast.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::dumpTables;
using testkit::scalar;

// What a row holds, as the input shows it; "abw." for an absence.
const QString absent = QStringLiteral("abw.");

// Shared setup for the tests below. A test opens an exam with open(), puts known results into its
// rows with arrange(), which writes through the repository and not through the widgets, and then
// sends key events to the screen. The outcome is read twice: from the rows with column() and
// shown(), and from the database with scalar(), stateOf() or dumpTables(). Writes finish later
// than the key that caused them, so row states are polled with waitUntil() before the database is
// read.
class GradeEntryKeyboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every student active, so clearing a row never hides it.
        ClassFixtureSize size = ClassFixtureSize::small();
        // With no deactivated student, a row emptied by arrange() keeps its place, so row indexes
        // stay the same through a test.
        size.deactivatedStudents = 0;
        // The class is built while the app is being constructed, so the two queries that follow
        // already find its exams. The callback also fills `fixture`, whose classId open() needs
        // for the route.
        running.emplace([this, size](Services& s) { fixture = ClassFixtureBuilder(s).build(size); });
        // The lowest id is taken so that the choice does not depend on the order in which the
        // database returns rows. The points exam is picked the same way.
        directExam = scalar(database(), "SELECT id FROM exams WHERE mode = 'direct' ORDER BY id LIMIT 1");
        pointsExam = scalar(database(), "SELECT id FROM exams WHERE mode = 'points' ORDER BY id LIMIT 1");
        ToastHost::forWidget(app())->setLifetime(600000);
        // Qt reports a focus widget only for the active window. Without this, setFocus() would not
        // show up in QApplication::focusWidget() and focusedRow() would stay at -1.
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }
    AppDatabase& database() const { return *running->services().database; }
    ExamRepository& exams() const { return *running->services().examRepository; }

    // Opens the exam and waits until all its rows are there.
    EntryList* open(std::int64_t examId)
    {
        // Navigation does not deliver the page at once, so the lookup below starts again from the
        // router's page on each poll. Each step may still be null: another screen is shown, the
        // view has no content yet, or the content is not an exam page.
        running->router().go(Routes::exam(fixture.classId, examId));
        EntryList* list = nullptr;
        // The exam id is compared as well, because a page of the exam opened before may still be
        // in place and would otherwise be taken for the new one. On a timeout `list` holds what
        // the last poll found, possibly null, which is why callers assert on it.
        waitUntil([&] {
            auto* screen = qobject_cast<ExamScreen*>(running->page());
            auto* view = screen ? screen->findChild<AsyncView*>(QStringLiteral("examView")) : nullptr;
            auto* page = view ? qobject_cast<ExamPage*>(view->content()) : nullptr;
            list
                = page && page->examId() == examId ? page->findChild<EntryList*>(QStringLiteral("entryList")) : nullptr;
            return list && !list->rows().isEmpty();
        });
        // The wait above is content with a single row. The remaining rows are asked for here,
        // since the tests address rows by index and compare whole columns.
        if (list)
            list->completeRows();
        return list;
    }

    // What the row shows: its stored text, or "abw." for an absence.
    static QString shown(EntryRow* row) { return row->takesInput() ? row->savedText() : absent; }
    // One text per row in the order of the screen, so a whole column can be compared with a list
    // such as {"2", "abw.", "3-"}.
    static QStringList column(EntryList* list)
    {
        QStringList texts;
        for (EntryRow* row : list->rows())
            texts << shown(row);
        return texts;
    }

    // Stores `texts` (grades or points as typed, "" for none, "abw.") row by
    // row and waits until the rows show them.
    void arrange(EntryList* list, std::int64_t examId, const QStringList& texts)
    {
        const bool points = examId == pointsExam;
        // `texts` may be shorter than the list, in which case the rows after it keep what they
        // had. It must not be longer, because the index is used on rows() unchecked.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const std::int64_t student = list->rows()[i]->studentId();
            const QString& text = texts[i];
            // The absence mark is tested first, since it is neither empty nor a number or grade.
            // An empty text clears the entry through setGrade() without a value, in the points
            // exam too.
            if (text == absent)
                await(exams().setAbsent(examId, student, true));
            else if (text.isEmpty())
                await(exams().setGrade(examId, student, std::nullopt));
            else if (points)
                await(exams().setPoints(
                    examId, student, QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()));
            else
                await(exams().setGrade(examId, student, *Grade::tryParse(text)));
        }
        // The repository calls are awaited, but the rows follow the database in their own time.
        // Only the first texts.size() rows are compared, so rows that were not arranged cannot
        // fail the check.
        ASSERT_TRUE(waitUntil([&] { return column(list).mid(0, texts.size()) == texts; }))
            << column(list).join(QLatin1Char('|')).toStdString();
    }

    // The row whose input has the focus; -1 when the focus is outside the
    // list, -2 when on no row's input inside it.
    static int focusedRow(EntryList* list)
    {
        // There is no focus widget while the window is inactive. That counts as outside the list,
        // like a focus elsewhere on the screen.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !list->isAncestorOf(focus))
            return -1;
        // The input is compared by pointer, so the index returned can be used directly on rows().
        for (qsizetype i = 0; i < list->rows().size(); ++i) {
            if (list->rows()[i]->input() == focus)
                return int(i);
        }
        // Inside the list but on none of the inputs, for example on an "Abwesend" box. The Tab
        // test relies on this being distinct from -1, which is an allowed result there.
        return -2;
    }

    // First and last name joined by a space, the form in which the undo notice names the student.
    QString nameOf(std::int64_t studentId) const
    {
        return testkit::text(
            database(), "SELECT first_name || ' ' || last_name FROM students WHERE id = ?1", studentId);
    }
    // The state of the student's entry ("graded", "absent"), empty without one.
    QString stateOf(std::int64_t examId, std::int64_t studentId) const
    {
        return testkit::text(
            database(), "SELECT state FROM grade_entries WHERE exam_id = ?1 AND student_id = ?2", examId, studentId);
    }
    // Counted over the whole exam, so a test can notice an absence set in a row it did not look
    // at.
    std::int64_t absences(std::int64_t examId) const
    {
        return scalar(database(), "SELECT count(*) FROM grade_entries WHERE state = 'absent' AND exam_id = ?1", examId);
    }

    std::optional<testkit::RunningApp> running;
    ClassFixture fixture;
    std::int64_t directExam = 0;
    std::int64_t pointsExam = 0;
};

// One key press with the state expected afterwards. Steps run in sequence on the same list, so
// `columnAfter` includes the results of the steps before it.
struct Step {
    const char* typed; // replaces the input's text first; null: nothing typed
    Qt::Key key;
    int focusAfter; // row, or -1: outside the list
    QStringList columnAfter;
};

// Sends the key to whatever has the focus rather than to a given row. This lets a step begin
// outside the list, as after a Tab past the last row. Shift is added for Backtab because that is
// how Shift+Tab arrives from a keyboard.
void press(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
}

// Rows 1 and 4 are absent and take no input, so each movement has to jump over them: Tab from row
// 0 lands on row 2, and Tab from row 3 on row 5. Text typed before a key has to be stored by that
// key, whichever of Tab, Shift+Tab, Enter or an arrow it is.
TEST_F(GradeEntryKeyboardTest, TabShiftTabEnterAndArrowsStayInTheColumnAndCommit)
{
    // The empty text stands for a row without a result, both as input to arrange() and in the
    // expected columns.
    const QString none;
    const struct {
        const char* mode;
        std::int64_t exam;
        QStringList start;
        // Each list is one continuous walk. In the direct exam "1" and Tab lead from row 0 to row
        // 2, "4+" typed there and Shift+Tab lead back to row 0, and Down without typing returns to
        // row 2 with the column unchanged.
        QList<Step> steps;
    } cases[] = {
        {"direct", directExam, {"2", absent, "3-", none, absent, none},
            {
                {"1", Qt::Key_Tab, 2, {"1", absent, "3-", none, absent, none}},
                {"4+", Qt::Key_Backtab, 0, {"1", absent, "4+", none, absent, none}},
                {nullptr, Qt::Key_Down, 2, {"1", absent, "4+", none, absent, none}},
                {"2", Qt::Key_Return, 3, {"1", absent, "2", none, absent, none}},
                {"5-", Qt::Key_Up, 2, {"1", absent, "2", "5-", absent, none}},
                {nullptr, Qt::Key_Tab, 3, {"1", absent, "2", "5-", absent, none}},
                {nullptr, Qt::Key_Tab, 5, {"1", absent, "2", "5-", absent, none}},
                // Past the last row Tab leaves the list, and Shift+Tab comes back.
                {"6", Qt::Key_Tab, -1, {"1", absent, "2", "5-", absent, "6"}},
                {nullptr, Qt::Key_Backtab, 5, {"1", absent, "2", "5-", absent, "6"}},
                {nullptr, Qt::Key_Backtab, 3, {"1", absent, "2", "5-", absent, "6"}},
                {nullptr, Qt::Key_Backtab, 2, {"1", absent, "2", "5-", absent, "6"}},
                {nullptr, Qt::Key_Backtab, 0, {"1", absent, "2", "5-", absent, "6"}},
                // Before the first row Shift+Tab leaves it, and Tab comes back.
                {"3", Qt::Key_Backtab, -1, {"3", absent, "2", "5-", absent, "6"}},
                {nullptr, Qt::Key_Tab, 0, {"3", absent, "2", "5-", absent, "6"}},
            }},
        {"points", pointsExam, {"12,5", absent, "18", none, absent, none},
            {
                {"20", Qt::Key_Tab, 2, {"20", absent, "18", none, absent, none}},
                {"7,5", Qt::Key_Backtab, 0, {"20", absent, "7,5", none, absent, none}},
                {nullptr, Qt::Key_Return, 2, {"20", absent, "7,5", none, absent, none}},
                {"9", Qt::Key_Tab, 3, {"20", absent, "9", none, absent, none}},
                {"0", Qt::Key_Down, 5, {"20", absent, "9", "0", absent, none}},
                {"11", Qt::Key_Tab, -1, {"20", absent, "9", "0", absent, "11"}},
                {nullptr, Qt::Key_Backtab, 5, {"20", absent, "9", "0", absent, "11"}},
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EntryList* list = open(c.exam);
        ASSERT_NE(list, nullptr);
        // With equal sizes the prefix comparisons in this test cover the complete column, and row
        // 5 is really the last one, which the steps leaving the list depend on.
        ASSERT_EQ(list->rows().size(), c.start.size());
        arrange(list, c.exam, c.start);
        // The walk needs a known start, because the screen chooses a focus of its own when it
        // opens.
        list->rows()[0]->input()->setFocus();
        ASSERT_TRUE(waitUntil([&] { return focusedRow(list) == 0; }));
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            // A step without text only moves. Its expected column equals the one before, which
            // shows that passing through a field stores nothing new.
            if (step.typed) {
                // The cast fails if the focus is on a box or outside the list, so typing never
                // goes silently to another widget.
                auto* input = qobject_cast<ResultInput*>(QApplication::focusWidget());
                ASSERT_NE(input, nullptr);
                // Selecting first makes the keys replace the old result. Otherwise "4+" typed over
                // "3-" would be added to it.
                input->selectAll();
                QTest::keyClicks(input, QString::fromUtf8(step.typed));
            }
            press(step.key);
            // Focus and stored column are awaited separately, as the write may finish after the
            // focus has moved. Both are expectations, so later steps still run and show where the
            // walk diverged.
            EXPECT_TRUE(waitUntil([&] { return focusedRow(list) == step.focusAfter; }))
                << "focus on " << focusedRow(list);
            EXPECT_TRUE(waitUntil([&] { return column(list).mid(0, step.columnAfter.size()) == step.columnAfter; }))
                << column(list).join(QLatin1Char('|')).toStdString();
            // Never on a box: the focus is on an input or outside the list.
            EXPECT_NE(focusedRow(list), -2);
        }
    }
}

// Typing a grade, Tab and then Space would tick the absence if Tab stopped at the row's box, and
// the grade just typed would be lost. Here Space has to end up in the next row's input, with no
// effect on any absence.
TEST_F(GradeEntryKeyboardTest, FourTabSpaceStoresTheFourAndTicksNothing)
{
    EntryList* list = open(directExam);
    ASSERT_NE(list, nullptr);
    // Row 1 must take input, since an absent row would be skipped and Tab would end further down.
    arrange(list, directExam, {"2", QString(), QString()});
    // Taken after arranging, because rows beyond the first three keep what the fixture gave them
    // and may be absent already.
    const std::int64_t absentBefore = absences(directExam);
    ResultInput* first = list->rows()[0]->input();
    first->setFocus();
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("4"));
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return focusedRow(list) == 1; }));
    // Sent to the focus widget and not to a fixed input, so a wrong Tab stop would show up as a
    // ticked box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    // The saved text is awaited before the database is queried, so the count and the grade below
    // are read after the write.
    EXPECT_TRUE(waitUntil([&] { return list->rows()[0]->savedText() == QStringLiteral("4"); }));
    EXPECT_EQ(absences(directExam), absentBefore);
    for (EntryRow* row : list->rows().mid(0, 3))
        EXPECT_FALSE(testkit::child<QCheckBox>(row, "absentBox")->isChecked());
    EXPECT_EQ(scalar(database(), "SELECT grade FROM grade_entries WHERE exam_id = ?1 AND student_id = ?2", directExam,
                  list->rows()[0]->studentId()),
        4);
}

// Follows the shortcut in both directions. The first press starts in the input and the second in
// the box, because an absent row no longer has an input to type in.
TEST_F(GradeEntryKeyboardTest, AltAInTheRowTogglesItsAbsence)
{
    EntryList* list = open(directExam);
    ASSERT_NE(list, nullptr);
    arrange(list, directExam, {QString(), QString()});
    EntryRow* row = list->rows()[0];
    auto* box = testkit::child<QCheckBox>(row, "absentBox");
    // Keeps the box out of the Tab chain while the row takes input. The shortcut can still put the
    // focus there, since NoFocus rules out focus by Tab or click but not by setFocus().
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box->toolTip(), QStringLiteral("Abwesend umschalten: Alt+A"));
    EXPECT_EQ(box->accessibleDescription(), QStringLiteral("Abwesend umschalten: Alt+A"));
    // The hint is on the input as well, so a screen reader can announce the shortcut where the
    // typing happens.
    EXPECT_EQ(row->input()->accessibleDescription(), QStringLiteral("Abwesend umschalten: Alt+A"));

    row->input()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return row->input()->hasFocus(); }));
    QTest::keyClick(row->input(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return shown(row) == absent && box->isChecked(); }));
    // Read after the row has shown the absence, so the entry has been stored by then.
    EXPECT_EQ(stateOf(directExam, row->studentId()), QStringLiteral("absent"));
    // The focus stays in the row, so the same key takes the absence back.
    EXPECT_TRUE(waitUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return row->takesInput() && row->input()->hasFocus(); }));
    EXPECT_FALSE(box->isChecked());
    // The row was empty before, so taking the absence back must leave no state behind, not a
    // graded entry without a grade.
    EXPECT_EQ(stateOf(directExam, row->studentId()), QString());
}

// Ticking the box discards a result, so the notice offers an action that restores it. The whole
// database is compared before the tick and after the action, which is stricter than comparing the
// text in the row. "12.5" also shows that a decimal point is accepted and displayed as a comma.
TEST_F(GradeEntryKeyboardTest, TickingAbsentOverAResultCanBeTakenBack)
{
    const struct {
        const char* mode;
        std::int64_t exam;
        const char* typed;
        const char* shownAfter;
    } cases[] = {
        {"direct", directExam, "2-", "2-"},
        {"points", pointsExam, "12.5", "12,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EntryList* list = open(c.exam);
        ASSERT_NE(list, nullptr);
        arrange(list, c.exam, {QString()});
        EntryRow* row = list->rows()[0];
        // Entered as the teacher does, so this session's checkpoint is taken.
        row->input()->setFocus();
        row->input()->selectAll();
        QTest::keyClicks(row->input(), QString::fromUtf8(c.typed));
        QTest::keyClick(row->input(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return row->savedText() == QString::fromUtf8(c.shownAfter); }));
        // Taken once the row shows its saved text. An earlier dump could miss the typed result and
        // would never match the state after the action.
        const QStringList before = dumpTables(database());

        testkit::child<QCheckBox>(row, "absentBox")->click();
        const QString notice = nameOf(row->studentId()) + QStringLiteral(" abwesend – Ergebnis entfernt");
        Toast* toast = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // A notice already on its way out is skipped. Both modes use the same class, so the
            // notice from the first pass can carry the same text and still be fading when the
            // second pass looks for its own.
            for (Toast* t : testkit::toasts(app())) {
                if (t->text() == notice && !t->isDismissing())
                    toast = t;
            }
            return toast != nullptr;
        }));
        EXPECT_TRUE(toast->hasAction());
        EXPECT_TRUE(waitUntil([&] { return shown(row) == absent; })) << shown(row).toStdString();
        // Proves that the tick changed the data. Without it, the equality awaited after the action
        // could hold because nothing had happened.
        EXPECT_NE(dumpTables(database()), before);

        toast->triggerAction();
        EXPECT_TRUE(waitUntil([&] { return dumpTables(database()) == before; }));
        // The data may be restored before the row follows, so the input is awaited on its own.
        EXPECT_TRUE(
            waitUntil([&] { return row->takesInput() && row->input()->text() == QString::fromUtf8(c.shownAfter); }));
        EXPECT_FALSE(testkit::child<QCheckBox>(row, "absentBox")->isChecked());
    }
}

// A refused text puts its reason in three places: a line under the row, a property of the input
// and its tooltip. The first two are checked to clear after a valid text, and the line also after
// an absence, which replaces the refused text altogether.
TEST_F(GradeEntryKeyboardTest, ARefusedTextSaysWhyAtTheRowUntilItIsValidOrReverted)
{
    // The upper limit in the message comes from the exam itself, so the expected text is built
    // from the stored total.
    const std::int64_t total = scalar(database(), "SELECT total_points FROM exams WHERE id = ?1", pointsExam);
    // Has to outlive `cases`, which keeps only the pointer from c_str().
    const std::string pointsMessage
        = "Ungültige Punkte. Erlaubt: 0 bis " + std::to_string(total) + " in halben Punkten.";
    const struct {
        const char* mode;
        std::int64_t exam;
        // "7" is no grade. "999,5" is a correct half point, so it is refused for its size and not
        // for its form.
        const char* refused;
        const char* message;
        const char* valid;
    } cases[] = {
        {"direct", directExam, "7", "Ungültige Note. Erlaubt: 1+ bis 5-, 6.", "3"},
        {"points", pointsExam, "999,5", pointsMessage.c_str(), "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EntryList* list = open(c.exam);
        ASSERT_NE(list, nullptr);
        arrange(list, c.exam, {QString()});
        EntryRow* row = list->rows()[0];
        ResultInput* input = row->input();
        // The line under the row exists once a text was refused.
        const auto messageShown = [&] {
            auto* message = row->findChild<QLabel*>(QStringLiteral("resultErrorText"));
            return message && message->isVisible() ? message : nullptr;
        };
        // Return is part of the helper because a text is judged when it is committed, not while it
        // is being typed.
        const auto type = [&](const char* text) {
            input->setFocus();
            input->selectAll();
            QTest::keyClicks(input, QString::fromUtf8(text));
            QTest::keyClick(input, Qt::Key_Return);
        };

        type(c.refused);
        EXPECT_TRUE(waitUntil([&] { return messageShown() != nullptr; }));
        // Stops the test before the label is dereferenced if the wait above ran out.
        ASSERT_NE(messageShown(), nullptr);
        EXPECT_EQ(messageShown()->text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(input->property("resultError").toBool());
        EXPECT_EQ(input->toolTip(), QString::fromUtf8(c.message));

        type(c.valid);
        EXPECT_TRUE(waitUntil([&] { return messageShown() == nullptr; }));
        EXPECT_FALSE(input->property("resultError").toBool());

        // Refused again, then the row is reverted by an absence.
        type(c.refused);
        // The message must be back before the box is clicked, or the wait for its disappearance
        // would succeed without testing anything.
        EXPECT_TRUE(waitUntil([&] { return messageShown() != nullptr; }));
        testkit::child<QCheckBox>(row, "absentBox")->click();
        EXPECT_TRUE(waitUntil([&] { return messageShown() == nullptr && shown(row) == absent; }));
    }
}

// Covers the choice of the starting row. The first row that takes input and has no result wins;
// without such a row it is the first one that takes input. For "1", absent, "2", empty that is row
// 3, and for a full column beginning with an absence it is row 1.
TEST_F(GradeEntryKeyboardTest, TheScreenOpensWithTheFocusInTheFirstRowWithoutAResult)
{
    // The rows' order, learnt from the screen.
    EntryList* list = open(directExam);
    ASSERT_NE(list, nullptr);
    // Kept as student ids because the results are written while another exam is on screen, when
    // this list can no longer be asked for its rows.
    QList<std::int64_t> order;
    for (EntryRow* row : list->rows())
        order << row->studentId();
    // The highest row index expected to have the focus below is 3.
    ASSERT_GE(order.size(), 4);

    const struct {
        const char* what;
        QStringList column;
        int focused;
    } cases[] = {
        {"third row empty", {"1", "2", "", "4", ""}, 2},
        {"first row absent, second empty", {absent, "", "3"}, 1},
        {"absent rows are no gap", {"1", absent, "2", ""}, 3},
        {"every row holds a result", {"1", "2", "3", "4", "5", "6"}, 0},
        {"every row holds a result, the first an absence", {absent, "2", "3", "4", "5", "6"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Arranged while another exam is shown; the exam's page opens anew.
        ASSERT_NE(open(pointsExam), nullptr);
        // Runs over all students of the list, so nothing remains from the case before. Rows beyond
        // the given column receive "1", as an empty one there would be a further gap.
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QString text = i < c.column.size() ? c.column[i] : QStringLiteral("1");
            if (text == absent)
                await(exams().setAbsent(directExam, order[i], true));
            else if (text.isEmpty())
                await(exams().setGrade(directExam, order[i], std::nullopt));
            else
                await(exams().setGrade(directExam, order[i], *Grade::tryParse(text)));
        }
        // The list is fetched again because the earlier pointer belongs to a page that has since
        // been left.
        list = open(directExam);
        ASSERT_NE(list, nullptr);
        // The test sets no focus itself in this loop, so the row found is the screen's own choice.
        EXPECT_TRUE(waitUntil([&] { return focusedRow(list) == c.focused; })) << "focus on " << focusedRow(list);
        // A result there is selected: typing replaces it.
        QLineEdit* input = list->rows()[c.focused]->input();
        // Holds for an empty row too, where both texts are empty.
        EXPECT_EQ(input->selectedText(), input->text());
    }
}

} // namespace
} // namespace kladdora
