// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/app_database.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "features/exams/grading_key_panel.h"
#include "testkit/await.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/preset_dialog.h"
#include "ui/widgets/commit_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// The label carries this text even while it is hidden, so the tests check its wording once and
// otherwise only whether it is visible.
const QString kInvalidKey = QStringLiteral(
    "Ungültiger Notenschlüssel: Gesamtpunkte in halben Punkten, Grenzen zwischen 0 und 100 % und von Note 1 bis 5 "
    "fallend.");

// The repositories take a list where the domain uses Bounds. The order stays the same: index 0 is
// the lowest share for grade 1 and index 4 the one for grade 5.
QList<double> listOf(const Bounds& bounds)
{
    return QList<double>(bounds.begin(), bounds.end());
}

// The Latin-1 copy of the name lives until the end of the full expression, so the pointer passed
// to child() is valid for the whole lookup.
CommitField* field(QWidget* panel, const QString& name)
{
    return child<CommitField>(panel, name.toLatin1().constData());
}
// Valid for grades 1 to 5. Grade 6 has no field, as it is whatever lies below the limit for grade
// 5. This helper and minPointsField() share a signature so that texts() can take either.
CommitField* percentField(QWidget* panel, int grade)
{
    return field(panel, QStringLiteral("percentField%1").arg(grade));
}
CommitField* minPointsField(QWidget* panel, int grade)
{
    return field(panel, QStringLiteral("minPointsField%1").arg(grade));
}

// Types over a field's text, as after clicking into it.
void type(CommitField* input, const QString& text)
{
    // A line edit selects its content by itself when reached by Tab but not by mouse, hence the
    // explicit selectAll() before typing. The text is left uncommitted, and enter() adds the
    // Return that commits it.
    input->setFocus(Qt::MouseFocusReason);
    input->selectAll();
    QTest::keyClicks(input, text);
}
void enter(CommitField* input, const QString& text)
{
    type(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// Reads one column of the panel from grade 1 to grade 5. `fieldOf` selects the percentages or the
// minimum points.
QStringList texts(QWidget* panel, CommitField* (*fieldOf)(QWidget*, int))
{
    QStringList list;
    for (int grade = 1; grade <= 5; ++grade)
        list << fieldOf(panel, grade)->text();
    return list;
}

// Asks about visibility relative to the panel, so the answer does not depend on whether the window
// around it is on screen.
bool isShown(QWidget* panel, const char* name)
{
    return child<QWidget>(panel, name)->isVisibleTo(panel);
}

// An exam without a key has no bounds, which fails here before the value is accessed. The small
// tolerance allows for shares calculated from typed numbers, such as 80,5 % or 19 of 20 points,
// whose last binary digits may differ from the literal.
void expectBounds(const std::optional<QList<double>>& stored, const Bounds& expected)
{
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(stored->at(k), expected[k], 1e-12) << "grade " << k + 1;
}

// An exam graded in points out of 20 with the standard key, and three
// students with 18,5 (grade 1), 12 (grade 4) and 5 points (grade 6), in the
// real program.
class GradingKeyPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        running.emplace();
        // Notices stay until the test is done with them.
        ToastHost::forWidget(app())->setLifetime(600000);
        // Each record needs the id of the one before: class, subject, track, exam. The exam gets
        // its key and total before any points are stored.
        const auto classId = await(services().classRepository->create(QStringLiteral("7b"), 2024));
        const auto subjectId = await(services().subjectRepository->createSubject(classId, QStringLiteral("Mathe")));
        trackId = await(services().subjectRepository->createTrack(subjectId, QStringLiteral("Schriftlich"), 1));
        examId = createExam(QStringLiteral("Klassenarbeit 1"));
        await(services().examRepository->switchToPoints(examId, listOf(standardBounds), 20));
        // With 20 points, 18,5 is 92.5 % and reaches the 92 % for grade 1. 12 is 60 %, between the
        // 50 % for grade 4 and the 67 % for grade 3. 5 is 25 %, below the 30 % for grade 5, so it
        // is grade 6.
        for (const auto& [name, points] : {std::pair {QStringLiteral("Anna"), 18.5},
                 std::pair {QStringLiteral("Ben"), 12.0}, std::pair {QStringLiteral("Cem"), 5.0}}) {
            const auto studentId = await(services().studentRepository->create(
                classId, StudentFields {name, QStringLiteral("Muster"), name, std::nullopt}));
            await(services().examRepository->setPoints(examId, studentId, points));
        }
        QApplication::setActiveWindow(app());
        // Focus and key handling depend on an active window. A fatal failure in SetUp() keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(app()));
    }

    RootWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }

    // The new exam belongs to the track created in SetUp() and has no key until switchToPoints()
    // gives it one.
    std::int64_t createExam(const QString& name)
    {
        return await(services().examRepository->create(trackId, QDateTime(QDate(2025, 3, 14), QTime(0, 0)), name));
    }

    // Reads the exam from the database and not from the panel, so a test compares with what was
    // really stored. The id is optional because a default argument cannot refer to the member
    // examId.
    Exam storedExam(std::optional<std::int64_t> id = std::nullopt) const
    {
        return await(database().run([id = id.value_or(examId)](SqlContext& ctx) {
            Statement st = ctx.prepare(std::string("SELECT ") + Exam::columns + " FROM exams WHERE id = ?1");
            st.bind(1, id);
            st.step();
            return Exam::read(st);
        }));
    }
    // The grade of each student's entry, by name.
    QList<std::int64_t> storedGrades() const
    {
        // Sorted by first name, so the list reads Anna, Ben, Cem and can be compared by position.
        return await(database().run([id = examId](SqlContext& ctx) {
            Statement st = ctx.prepare("SELECT e.grade FROM grade_entries e JOIN students s ON s.id = e.student_id "
                                       "WHERE e.exam_id = ?1 ORDER BY s.first_name");
            st.bind(1, id);
            QList<std::int64_t> grades;
            while (st.step())
                grades << st.int64(0);
            return grades;
        }));
    }

    // A panel of the exam in the program's window, where notices and
    // dialogs appear.
    std::unique_ptr<GradingKeyPanel> makePanel(std::optional<std::int64_t> id = std::nullopt)
    {
        // The window is the panel's Qt parent while the caller owns it through the pointer. The
        // panel is a local of the test and goes before the fixture's window does; its destructor
        // removes it from the parent, so it is not deleted twice.
        auto panel = std::make_unique<GradingKeyPanel>(running->state(), storedExam(id), app());
        // The panel is placed by hand, and a child added to a visible window stays hidden until
        // show() is called. raise() then puts it above the page that the program displays.
        panel->setGeometry(0, 0, 340, 600);
        panel->show();
        panel->raise();
        return panel;
    }
    // What the exam screen does after each change of the class: waits for
    // the writes asked for so far, then hands the panel the stored exam.
    void sync(GradingKeyPanel* panel) { panel->setExam(storedExam()); }

    // Runs `action` and answers whether it left the data as it was: no
    // commit announced and the same rows (read after any write the action
    // asked for).
    template <typename F> bool writesNothing(F action)
    {
        // Two signs are checked because either alone can mislead. The signal reveals a write that
        // stored the same values again, and the dumps reveal a change that was not announced.
        const QStringList before = testkit::dumpTables(database());
        int commits = 0;
        const auto counting
            = QObject::connect(&database(), &AppDatabase::tablesChanged, app(), [&commits] { ++commits; });
        action();
        const QStringList after = testkit::dumpTables(database());
        // The handler refers to the local `commits`, so it must be disconnected before this
        // function returns.
        QObject::disconnect(counting);
        return commits == 0 && before == after;
    }

    // Picks a preset from the open selection, as with the mouse.
    static void choosePreset(QWidget* panel, const QString& name)
    {
        // The item is clicked in the opened list because setCurrentIndex() would not emit
        // activated(), the signal a combo box sends for a choice made by the user.
        auto* selection = child<QComboBox>(panel, "presetSelection");
        const int index = selection->findText(name);
        ASSERT_GE(index, 0) << qPrintable(name);
        selection->showPopup();
        QAbstractItemView* view = selection->view();
        ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
        // visualRect() is given in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the view.
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    }

    // Looks through the notices currently shown, so the one sought need not be the latest.
    bool showsToast(const QString& text) const
    {
        return waitUntil([&] { return testkit::toastTexts(app()).contains(text); });
    }

    std::optional<testkit::RunningApp> running;
    std::int64_t trackId = 0;
    std::int64_t examId = 0;
};

// A limit in points is the share of the total, rounded up to the next half point: 81 % of 20 is
// 16.2 and becomes 16,5, and 92,5 % of 30,5 is 28.2125 and becomes 28,5. An exam without a key
// shows the standard percentages with a total of 0, so its limits are 0 as well.
TEST_F(GradingKeyPanelTest, ShowsTheKeyAsPercentagesAndMinimumPoints)
{
    const auto halves = createExam(QStringLiteral("Test"));
    await(services().examRepository->switchToPoints(halves, {0.925, 0.81, 0.675, 0.5, 0.25}, 30.5));
    const auto direct = createExam(QStringLiteral("Vokabeln")); // no key stored
    const struct {
        std::int64_t exam;
        QString total;
        QStringList percents;
        QStringList minPoints;
        QString gradeSix;
    } cases[] = {
        {examId, QStringLiteral("20"), {"92", "81", "67", "50", "30"}, {"18,5", "16,5", "13,5", "10", "6"},
            QStringLiteral("Note 6: < 6")},
        {halves, QStringLiteral("30,5"), {"92,5", "81", "67,5", "50", "25"}, {"28,5", "25", "21", "15,5", "8"},
            QStringLiteral("Note 6: < 8")},
        {direct, QStringLiteral("0"), {"92", "81", "67", "50", "30"}, {"0", "0", "0", "0", "0"},
            QStringLiteral("Note 6: < 0")},
    };
    // The last case starts with a total of 0, which would be refused if typed. A panel that was
    // merely opened shows no message even then.
    for (const auto& c : cases) {
        const auto panel = makePanel(c.exam);
        EXPECT_EQ(field(panel.get(), QStringLiteral("totalPointsField"))->text(), c.total);
        EXPECT_EQ(texts(panel.get(), percentField), c.percents);
        EXPECT_EQ(texts(panel.get(), minPointsField), c.minPoints);
        EXPECT_EQ(child<QLabel>(panel.get(), "gradeSixLine")->text(), c.gradeSix);
        EXPECT_FALSE(isShown(panel.get(), "keyInvalidMessage"));
    }

    const auto panel = makePanel();
    auto* total = field(panel.get(), QStringLiteral("totalPointsField"));
    EXPECT_EQ(total->accessibleName(), QStringLiteral("Gesamtpunkte"));
    EXPECT_EQ(total->width(), 96);
    EXPECT_EQ(percentField(panel.get(), 2)->suffix(), QStringLiteral("%"));
    EXPECT_EQ(percentField(panel.get(), 2)->accessibleName(), QStringLiteral("Note 2 ab Prozent"));
    EXPECT_EQ(minPointsField(panel.get(), 2)->accessibleName(), QStringLiteral("Note 2 ab Punkten"));
    EXPECT_EQ(child<QLabel>(panel.get(), "keyInvalidMessage")->text(), kInvalidKey);
    auto* save = child<QPushButton>(panel.get(), "savePresetButton");
    EXPECT_EQ(save->text(), QStringLiteral("Als Vorlage speichern"));
    EXPECT_FALSE(save->icon().isNull());
    // The new data holds the preset "Standard": the selection is offered.
    auto* selection = child<QComboBox>(panel.get(), "presetSelection");
    // Awaited because the presets reach the selection after the panel has been created.
    EXPECT_TRUE(waitUntil([&] { return selection->count() == 1; }));
    EXPECT_TRUE(selection->isVisibleTo(panel.get()));
    // No item is ever left selected. The selection works like a menu, and the placeholder is
    // visible only while the index is -1.
    EXPECT_EQ(selection->currentIndex(), -1);
    EXPECT_EQ(selection->placeholderText(), QStringLiteral("Vorlage anwenden"));
}

// Each case breaks one rule of the key: a positive total in half points, shares within their
// range, and limits that fall strictly from grade to grade. 67 % for grade 4 equals grade 3 and is
// refused. 10,3 points would be 51.5 % and fit between the neighbours, so it fails on the
// half-point step alone. 25 of 20 points is more than 100 %.
TEST_F(GradingKeyPanelTest, RejectedInputShowsTheMessageAndWritesNothing)
{
    const struct {
        const char* field;
        QString typed;
    } cases[] = {
        {"totalPointsField", QStringLiteral("0")},
        {"totalPointsField", QStringLiteral("12,3")},
        {"totalPointsField", QStringLiteral("abc")},
        {"totalPointsField", QStringLiteral("-20")},
        {"percentField1", QStringLiteral("0")},
        {"percentField1", QStringLiteral("101")},
        // Grade 3 from a higher share than grade 2.
        {"percentField3", QStringLiteral("85")},
        {"percentField4", QStringLiteral("67")},
        {"minPointsField2", QStringLiteral("25")},
        {"minPointsField2", QStringLiteral("0")},
        {"minPointsField4", QStringLiteral("10,3")},
        {"minPointsField5", QStringLiteral("19")},
    };
    // A new panel for each case, so the message cannot be left over from the case before.
    for (const auto& c : cases) {
        const auto panel = makePanel();
        auto* input = child<CommitField>(panel.get(), c.field);
        EXPECT_TRUE(writesNothing([&] { enter(input, c.typed); })) << c.field << " " << qPrintable(c.typed);
        EXPECT_TRUE(isShown(panel.get(), "keyInvalidMessage")) << c.field << " " << qPrintable(c.typed);
        // The typed text stays, also once the field is left.
        EXPECT_TRUE(writesNothing([&] { QTest::keyClick(input, Qt::Key_Tab); }));
        // Leaving the field must neither restore the old value nor try to store the refused one,
        // so the user can correct what was typed.
        EXPECT_EQ(input->text(), c.typed);
    }
}

// The steps build on each other, and each may change one value while the rest of the key stays.
// Points are converted into a share of the total in force: 19 of 20 gives 0.95, and after the
// change to 40, 10 points give 0.25. Changing the total leaves the shares alone. Spaces and a
// percent sign around the number are accepted.
TEST_F(GradingKeyPanelTest, EachInputChangesItsPartOfTheKey)
{
    const auto panel = makePanel();
    const struct {
        const char* field;
        QString typed;
        double total;
        Bounds bounds;
    } steps[] = {
        {"percentField3", QStringLiteral("70"), 20, {0.92, 0.81, 0.7, 0.5, 0.3}},
        // 19 of 20 points: 95 %.
        {"minPointsField1", QStringLiteral("19"), 20, {0.95, 0.81, 0.7, 0.5, 0.3}},
        {"percentField2", QStringLiteral(" 80,5 % "), 20, {0.95, 0.805, 0.7, 0.5, 0.3}},
        {"totalPointsField", QStringLiteral("40"), 40, {0.95, 0.805, 0.7, 0.5, 0.3}},
        {"minPointsField5", QStringLiteral("10"), 40, {0.95, 0.805, 0.7, 0.5, 0.25}},
    };
    for (const auto& step : steps) {
        enter(child<CommitField>(panel.get(), step.field), step.typed);
        // Hands the stored exam back to the panel as the exam screen would, so the next step
        // starts from what was saved.
        sync(panel.get());
        const Exam exam = storedExam();
        EXPECT_EQ(exam.totalPoints, step.total) << step.field;
        expectBounds(exam.bounds, step.bounds);
    }
    // With 40 points, 80,5 % is 32.2 and is shown as 32,5; the other limits come out at half
    // points without rounding.
    EXPECT_EQ(texts(panel.get(), percentField), (QStringList {"95", "80,5", "70", "50", "25"}));
    EXPECT_EQ(texts(panel.get(), minPointsField), (QStringList {"38", "32,5", "28", "20", "10"}));
    EXPECT_EQ(child<QLabel>(panel.get(), "gradeSixLine")->text(), QStringLiteral("Note 6: < 10"));
}

// Points stay as entered when the total changes, while the grades are worked out anew. Of 30
// points, 18,5 is about 61.7 % and falls from grade 1 to 4, 12 is 40 % and becomes grade 5, and 5
// remains grade 6.
TEST_F(GradingKeyPanelTest, ANewTotalRegradesTheEntriesAndClearsTheMessage)
{
    const auto panel = makePanel();
    auto* total = field(panel.get(), QStringLiteral("totalPointsField"));
    EXPECT_EQ(storedGrades(), (QList<std::int64_t> {1, 4, 6}));
    // Brings up the message first, so its disappearance after the valid total is a real change.
    enter(total, QStringLiteral("abc"));
    ASSERT_TRUE(isShown(panel.get(), "keyInvalidMessage"));

    enter(total, QStringLiteral("30"));
    sync(panel.get());
    EXPECT_FALSE(isShown(panel.get(), "keyInvalidMessage"));
    const Exam exam = storedExam();
    EXPECT_EQ(exam.totalPoints, 30);
    expectBounds(exam.bounds, standardBounds);
    // 18,5, 12 and 5 of 30 points.
    EXPECT_EQ(storedGrades(), (QList<std::int64_t> {4, 5, 6}));
    EXPECT_EQ(total->text(), QStringLiteral("30"));
    EXPECT_EQ(texts(panel.get(), minPointsField), (QStringList {"28", "24,5", "20,5", "15", "9"}));
    EXPECT_EQ(child<QLabel>(panel.get(), "gradeSixLine")->text(), QStringLiteral("Note 6: < 9"));
}

// Different spellings of the current value count as no change. The case of 13,5 points for grade 3
// matters most: it is the displayed limit, rounded up from 13.4, and would be 67.5 % if converted.
// Entering it again must leave the stored 67 % as it is.
TEST_F(GradingKeyPanelTest, TheSameKeyAgainWritesNothing)
{
    const auto panel = makePanel();
    auto* selection = child<QComboBox>(panel.get(), "presetSelection");
    // choosePreset() looks its item up without waiting, so the preset has to be there beforehand.
    ASSERT_TRUE(waitUntil([&] { return selection->findText(QStringLiteral("Standard")) >= 0; }));
    const struct {
        const char* field;
        QString typed;
    } cases[] = {
        {"percentField1", QStringLiteral("92")},
        {"percentField1", QStringLiteral(" 92 ")},
        {"percentField1", QStringLiteral("92,0 %")},
        {"minPointsField3", QStringLiteral("13,5")},
        {"totalPointsField", QStringLiteral("20")},
        {"totalPointsField", QStringLiteral("20,0")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(writesNothing([&] { enter(child<CommitField>(panel.get(), c.field), c.typed); }))
            << c.field << " " << qPrintable(c.typed);
        EXPECT_FALSE(isShown(panel.get(), "keyInvalidMessage"));
    }
    // The preset "Standard" holds the key the exam has.
    EXPECT_TRUE(writesNothing([&] { choosePreset(panel.get(), QStringLiteral("Standard")); }));
    // The selection goes back to its placeholder even if the preset chosen changed nothing.
    EXPECT_EQ(selection->currentIndex(), -1);
}

// The panel is open while presets are added and deleted, so the selection has to follow the
// database. A preset contains shares and no total, so applying one keeps the exam's 20 points.
TEST_F(GradingKeyPanelTest, PresetsAreOfferedAsTheyComeAndApplyToTheCurrentTotal)
{
    const auto panel = makePanel();
    auto* selection = child<QComboBox>(panel.get(), "presetSelection");
    const auto items = [selection] {
        QStringList names;
        for (int i = 0; i < selection->count(); ++i)
            names << selection->itemText(i);
        return names;
    };
    const Bounds strict {0.95, 0.85, 0.7, 0.55, 0.4};
    await(services().presetRepository->create(QStringLiteral("Streng"), listOf(strict)));
    // Waits for the complete list in its order, so the new preset has arrived before it is picked.
    ASSERT_TRUE(waitUntil([&] { return items() == QStringList {"Standard", "Streng"}; }));

    choosePreset(panel.get(), QStringLiteral("Streng"));
    sync(panel.get());
    const Exam exam = storedExam();
    EXPECT_EQ(exam.totalPoints, 20);
    expectBounds(exam.bounds, strict);
    EXPECT_EQ(texts(panel.get(), percentField), (QStringList {"95", "85", "70", "55", "40"}));
    EXPECT_EQ(selection->currentIndex(), -1);

    // Without presets there is nothing to offer.
    // (With a WHERE clause: a bare DELETE empties the table without
    // reporting the rows, and nobody would hear of it.)
    await(database().write([](SqlContext& ctx) { ctx.exec("DELETE FROM distribution_presets WHERE id > 0"); }));
    EXPECT_TRUE(waitUntil([&] { return !selection->isVisibleTo(panel.get()); }));
    EXPECT_EQ(selection->count(), 0);
}

// The preset is filled from the panel's current bounds, here with 92,5 % for grade 1 instead of
// the standard 92 %. The second half destroys the panel while its dialog is still open.
TEST_F(GradingKeyPanelTest, SavesTheCurrentBoundsAsAPreset)
{
    // Not const, unlike in the other tests, because the panel is released before the test ends.
    auto panel = makePanel();
    enter(percentField(panel.get(), 1), QStringLiteral("92,5"));
    sync(panel.get());

    // Waits until a dialog exists and is visible, as the click alone does not guarantee that. The
    // result may be null after a timeout and is asserted by the caller.
    const auto openDialog = [this] {
        PresetDialog* dialog = nullptr;
        waitUntil([&] {
            dialog = app()->findChild<PresetDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    };
    child<QPushButton>(panel.get(), "savePresetButton")->click();
    PresetDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Neue Vorlage"));
    EXPECT_EQ(child<QLineEdit>(dialog, "presetPercent1")->text(), QStringLiteral("92,5"));
    child<QLineEdit>(dialog, "presetName")->setText(QStringLiteral("Klausur"));
    child<QPushButton>(dialog, "confirmButton")->click();
    EXPECT_TRUE(showsToast(QStringLiteral("Vorlage gespeichert")));
    // Read from the database, so the check does not depend on the selection having caught up.
    const auto presets = await(database().run([](SqlContext& ctx) { return PresetRepository::readAll(ctx); }));
    // The preset "Standard" from the new data and the one just saved, which comes first although
    // it was added later.
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0].name, QStringLiteral("Klausur"));
    EXPECT_EQ(presets[0].bounds, (QList<double> {0.925, 0.81, 0.67, 0.5, 0.3}));
    auto* selection = child<QComboBox>(panel.get(), "presetSelection");
    EXPECT_TRUE(waitUntil([&] { return selection->findText(QStringLiteral("Klausur")) >= 0; }));

    // A panel that went away while the dialog was open stores nothing.
    child<QPushButton>(panel.get(), "savePresetButton")->click();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    child<QLineEdit>(dialog, "presetName")->setText(QStringLiteral("Zu spät"));
    EXPECT_TRUE(writesNothing([&] {
        // The dialog belongs to the window and outlives the panel, so it can still be confirmed.
        // Its confirmation must then neither reach the destroyed panel nor store a preset.
        panel.reset();
        child<QPushButton>(dialog, "confirmButton")->click();
        settle();
    }));
}

// The panel has to calculate with its own latest key and not with the last stored one. Otherwise
// the second change would carry the old total of 20 and undo the first.
TEST_F(GradingKeyPanelTest, AQuickSecondChangeBuildsOnTheFirst)
{
    const auto panel = makePanel();
    // The second change is committed before the first has been stored.
    enter(field(panel.get(), QStringLiteral("totalPointsField")), QStringLiteral("30"));
    enter(percentField(panel.get(), 1), QStringLiteral("95"));
    // 81 % of 30 is 24.3, shown as 24,5. With the old total it would be 16,5, so the panel is
    // already using the new total before sync() has been called.
    EXPECT_EQ(minPointsField(panel.get(), 2)->text(), QStringLiteral("24,5"));
    sync(panel.get());
    const Exam exam = storedExam();
    EXPECT_EQ(exam.totalPoints, 30);
    expectBounds(exam.bounds, {0.95, 0.81, 0.67, 0.5, 0.3});

    // Tabbing on from a change: the next field shows the new key, and
    // leaving it does not write the old one back.
    auto* percent = percentField(panel.get(), 1);
    type(percent, QStringLiteral("90"));
    // Tab both commits the text and moves on to the minimum points of the same grade, with no
    // Return in between.
    QTest::keyClick(percent, Qt::Key_Tab);
    auto* points = minPointsField(panel.get(), 1);
    EXPECT_TRUE(points->hasFocus());
    sync(panel.get());
    // 90 % of 30 points. The field has the focus but was not edited, so it takes the new value.
    EXPECT_EQ(points->text(), QStringLiteral("27"));
    EXPECT_TRUE(writesNothing([&] { QTest::keyClick(points, Qt::Key_Tab); }));
    expectBounds(storedExam().bounds, {0.9, 0.81, 0.67, 0.5, 0.3});
}

// The panel shows a change before it is stored, so a failed write must also put the old values
// back.
TEST_F(GradingKeyPanelTest, AFailedWriteShowsTheErrorAndTheStoredKeyAgain)
{
    const auto panel = makePanel();
    // Makes updates of the exam table fail from here on, while reading still works and the stored
    // key can be shown again.
    testkit::injectFault(database(), "BEFORE UPDATE ON exams");
    enter(field(panel.get(), QStringLiteral("totalPointsField")), QStringLiteral("30"));
    EXPECT_TRUE(waitUntil([&] {
        const QStringList toasts = testkit::toastTexts(app());
        return !toasts.isEmpty()
            && toasts.last()
            == QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen.");
    }));
    // 18,5 belongs to the stored total of 20; with 30 it would be 28. sync() is not called here,
    // so the panel has to return to the stored key on its own.
    EXPECT_TRUE(waitUntil([&] { return minPointsField(panel.get(), 1)->text() == QStringLiteral("18,5"); }));
    EXPECT_EQ(storedExam().totalPoints, 20);
    testkit::clearFault(database());
}

// When the key changes elsewhere, fields take the new values except the one being typed in. The
// refused text in the grade 5 field is replaced because the value behind it changed, while the "7"
// in the focused grade 2 field stays.
TEST_F(GradingKeyPanelTest, ANewStoredKeyUpdatesTheFieldsInPlace)
{
    const auto panel = makePanel();
    // The pointers are kept to show later that the same widget is still there. A rebuilt field
    // would lose its focus and the text being typed.
    auto* first = percentField(panel.get(), 1);
    auto* second = percentField(panel.get(), 2);
    auto* fifth = percentField(panel.get(), 5);
    // A rejected text left behind, and one being typed.
    enter(fifth, QStringLiteral("abc"));
    type(second, QStringLiteral("7"));

    // Goes through the repository and not through the panel, like a change made somewhere else in
    // the program.
    await(services().examRepository->setDistribution(examId, {0.9, 0.8, 0.6, 0.45, 0.2}, 40));
    sync(panel.get());
    EXPECT_EQ(percentField(panel.get(), 1), first);
    EXPECT_EQ(first->text(), QStringLiteral("90"));
    EXPECT_EQ(second->text(), QStringLiteral("7"));
    EXPECT_EQ(fifth->text(), QStringLiteral("20"));
    EXPECT_EQ(field(panel.get(), QStringLiteral("totalPointsField"))->text(), QStringLiteral("40"));
    EXPECT_EQ(texts(panel.get(), minPointsField), (QStringList {"36", "32", "24", "18", "8"}));
    // The message stays until a change of the panel is accepted.
    EXPECT_TRUE(isShown(panel.get(), "keyInvalidMessage"));

    // Other changes of the class leave a rejected text alone.
    enter(fifth, QStringLiteral("xyz"));
    QTest::keyClick(fifth, Qt::Key_Tab);
    // The stored key is the same as at the last sync(), so there is no new value to replace the
    // refused text with, in contrast to the "abc" above.
    sync(panel.get());
    EXPECT_EQ(fifth->text(), QStringLiteral("xyz"));
}

} // namespace
} // namespace kladdora
