// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/average_decimals_setting.h"
#include "data/storage/preferences.h"
#include "features/classes/overview_model.h"
#include "features/classes/overview_table.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"
#include "testkit/find_child.h"
#include "testkit/qstring_printer.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/average_format.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// A class of 20 students and 12 subjects in a real database file, shown in
// an overview table that is too small for it both ways, between two inputs.
class OverviewTableTest : public testing::Test {
protected:
    // A fatal assertion in here ends the set-up and keeps the test body from running, so the tests
    // may use the pointers below without checking them again.
    void SetUp() override
    {
        // The sizes are repeated as plain numbers in the tests: 20 students give rows 0 to 19, and
        // 12 subjects plus the name column give columns 0 to 12. Changing a size means changing
        // those numbers too.
        ClassFixtureSize size;
        size.students = 20;
        size.subjects = 12;
        size.tracksPerSubject = 1;
        size.examsPerTrack = 2;
        size.termGrades = 6;
        size.checkpoints = 0;
        // Must run before the first call of gradebook(), which reads fixture.classId.
        fixture = ClassFixtureBuilder(env.writer, env.checkpoints).build(size);

        window = testkit::makeWindow();
        window->resize(900, 500);
        auto* layout = new QVBoxLayout(window.get());
        // Qt's default tab order follows the order in which widgets are created, so the table has
        // to be created between the two inputs for the Tab test to work.
        before = new QLineEdit(window.get());
        table = new OverviewTable(window.get());
        after = new QLineEdit(window.get());
        layout->addWidget(before);
        // The stretch of 1 gives the table the height the two inputs leave over.
        layout->addWidget(table, 1);
        layout->addWidget(after);
        table->setGradebook(gradebook());

        grid = child<QTableView>(table, "overviewGrid");
        names = child<QTableView>(table, "overviewNames");
        // The cast yields null if the grid shows another kind of model, for example a proxy in
        // front of this one.
        model = qobject_cast<OverviewModel*>(grid->model());
        ASSERT_NE(model, nullptr);
        // Laid out: the window has placed the table, and the table is too
        // small for its cells both ways.
        ASSERT_TRUE(waitUntil([&] {
            // Both maxima stay 0 until the layout has run. The window must also be active, because
            // hasFocus() and QApplication::focusWidget() depend on it.
            return grid->horizontalScrollBar()->maximum() > 0 && grid->verticalScrollBar()->maximum() > 0
                && QApplication::activeWindow() == window.get();
        }));
    }

    // Captures the class anew on each call, so a test that has written to the database calls it
    // again to get a gradebook with the change.
    GradebookPtr gradebook() { return Gradebook::build(env.capture(fixture.classId)); }

    // Scrolls the wide view to the end both ways and back halfway down.
    void scrollAway()
    {
        // A maximum above 0, which SetUp waits for, makes this a real move to the right.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
    }

    // Sends the key to whichever widget has the focus, so a test must set the focus first. The
    // focus widget is looked up for each press, which lets a key that moves the focus hand the
    // next press to the new widget.
    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }

    // Ids identify a student across changes to the rows: after an insertion above, the same
    // student has another row but the same id.
    std::int64_t studentIdAt(int row) const
    {
        return model->index(row, 0).data(OverviewModel::StudentIdRole).value<qint64>();
    }

    // Members are destroyed in reverse order, so the window and its table go before the
    // environment that holds their data.
    testkit::ClassDataEnv env;
    ClassFixture fixture;
    // Owns the inputs and the table through Qt's parent relation; the plain pointers below are
    // valid only while it lives.
    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    OverviewTable* table = nullptr;
    QLineEdit* after = nullptr;
    QTableView* grid = nullptr;
    QTableView* names = nullptr;
    OverviewModel* model = nullptr;
};

TEST_F(OverviewTableTest, ShowsEveryStudentAndSubjectWithAVisibleHorizontalScrollBar)
{
    EXPECT_EQ(table->objectName(), "overviewTable");
    EXPECT_EQ(model->rowCount(), 20);
    EXPECT_EQ(model->columnCount(), 13);
    // Column 0 holds the names, so the first subject is column 1.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Mathematik");
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    // Subject names in semi-bold.
    EXPECT_EQ(grid->horizontalHeader()->font().weight(), QFont::DemiBold);
}

TEST_F(OverviewTableTest, NameColumnAndHeaderStayWhileTheTableScrolls)
{
    // Without this both views would start at 0, and the comparisons below would hold even if the
    // names did not follow.
    scrollAway();
    ASSERT_EQ(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->maximum());
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);

    // The wide view's own name column has scrolled out of sight ...
    EXPECT_LT(grid->columnViewportPosition(0), 0);
    // ... while the frozen one still covers the left edge, below the same
    // header height, showing only the names.
    EXPECT_TRUE(names->isVisible());
    // The frozen view sits just inside the grid's frame, hence the offset by the frame width both
    // ways.
    EXPECT_EQ(names->geometry().topLeft(), QPoint(grid->frameWidth(), grid->frameWidth()));
    EXPECT_EQ(names->width(), grid->columnWidth(0));
    // Header plus viewport leaves out the horizontal scroll bar, so the names end where the grade
    // rows end.
    EXPECT_EQ(names->height(), grid->horizontalHeader()->height() + grid->viewport()->height());
    EXPECT_EQ(names->horizontalHeader()->height(), grid->horizontalHeader()->height());
    EXPECT_EQ(names->columnViewportPosition(0), 0);
    EXPECT_FALSE(names->isColumnHidden(0));
    // The names view has the subject columns as well and must hide them, which is why the same
    // model indexes work in both views.
    for (int column = 1; column < model->columnCount(); ++column)
        EXPECT_TRUE(names->isColumnHidden(column)) << column;

    // Its rows line up with the wide view's.
    EXPECT_EQ(names->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    // Samples from the top edge to the last visible pixel line.
    for (const int y : {0, 30, 200, grid->viewport()->height() - 1}) {
        EXPECT_EQ(names->rowAt(y), grid->rowAt(y)) << y;
        // The same row at the same y could still be shifted by a few pixels, so the row's start is
        // compared too.
        EXPECT_EQ(names->rowViewportPosition(names->rowAt(y)), grid->rowViewportPosition(grid->rowAt(y)));
    }
}

TEST_F(OverviewTableTest, WheelAndHoverOverTheNamesActOnTheWholeRow)
{
    // The wheel over the names scrolls the table; both views follow.
    QWheelEvent wheel(QPointF(50, 100), names->viewport()->mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of -120 is one notch that scrolls down, so the grid has to leave 0. sendEvent
    // delivers at once and does not take ownership, which allows an event on the stack.
    QCoreApplication::sendEvent(names->viewport(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(names->verticalScrollBar()->value(), grid->verticalScrollBar()->value());

    // The pointer over a name marks the row in the grades as well.
    const int row = names->rowAt(200);
    const QPoint at = names->visualRect(model->index(row, 0)).center();
    QMouseEvent move(
        QEvent::MouseMove, at, names->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(names->viewport(), &move);
    // Painting the viewport into an image tests the colours a user sees, not just an internal
    // hover state.
    const QImage grades = grid->viewport()->grab().toImage();
    const QRect hovered = grid->visualRect(model->index(row, 3));
    // The next row is the control: the hover colour must not spread beyond the hovered row.
    const QRect other = grid->visualRect(model->index(row + 1, 3));
    const QColor hoverColor(0xFA, 0xFA, 0xFA);
    // Two pixels in from the corner avoids the edge of the cell. The hover colour differs from
    // white by only 5 per channel (250 against 255), so the comparison has to be exact.
    EXPECT_EQ(grades.pixelColor(hovered.left() + 2, hovered.top() + 2), hoverColor);
    EXPECT_EQ(grades.pixelColor(other.left() + 2, other.top() + 2), QColor(Qt::white));
}

TEST_F(OverviewTableTest, TermAndGradebookChangesKeepViewScrollCurrentCellAndFocus)
{
    // Both spies start after SetUp has filled the model, so their counts cover only the changes
    // made in this test.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
    scrollAway();
    grid->setFocus();
    grid->setCurrentIndex(model->index(12, 10));
    QCoreApplication::processEvents();
    // Read only now, because making a cell current can itself scroll the grid to show it.
    const int h = grid->horizontalScrollBar()->value();
    const int v = grid->verticalScrollBar()->value();
    // Run after each step that leaves the rows in place. A model reset would make the view lose
    // its current cell, so the test demands that none is sent at all.
    auto expectKept = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(child<QTableView>(table, "overviewGrid"), grid); // the same view
        EXPECT_EQ(grid->horizontalScrollBar()->value(), h);
        EXPECT_EQ(grid->verticalScrollBar()->value(), v);
        EXPECT_EQ(names->verticalScrollBar()->value(), v);
        EXPECT_EQ(grid->currentIndex(), model->index(12, 10));
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(resets.size(), 0);
        EXPECT_EQ(layouts.size(), 0);
    };

    // The term: the values follow at once.
    const QStringList finalAverages = [&] {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 1).data(OverviewModel::AverageTextRole).toString();
        return out;
    }();
    // No events are processed between this call and the reads below, so the model has to switch
    // its values synchronously.
    table->setTerm(Term::midterm);
    QStringList midtermAverages;
    for (int r = 0; r < model->rowCount(); ++r)
        midtermAverages << model->index(r, 1).data(OverviewModel::AverageTextRole).toString();
    // One differing row is enough; some students may have equal averages in both terms.
    EXPECT_NE(midtermAverages, finalAverages);
    expectKept("term");

    // A new gradebook with a changed grade: the only exam of the first
    // half-year in Mathematik.
    const std::int64_t student = studentIdAt(3);
    // Each write is awaited, so the gradebook captured below contains it.
    await(env.exams->setGrade(fixture.examIds.first(), student, Grade(6)));
    // nullopt clears the entered midterm grade, leaving the 6 from the exam to decide what the
    // cell shows.
    await(env.exams->setTermGrade(fixture.classId, student, fixture.subjectIds.first(), Term::midterm, std::nullopt));
    // Created after the term change, so it counts only what setGradebook sends.
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    table->setGradebook(gradebook());
    EXPECT_EQ(changes.size(), 1);
    // The term is still midterm from the step above, so column 1 shows the first half-year.
    EXPECT_EQ(model->index(3, 1).data(Qt::DisplayRole).toString(), "6");
    EXPECT_EQ(model->index(3, 1).data(OverviewModel::AverageTextRole).toString(), "6,0");
    expectKept("gradebook");

    // A new student: a row is inserted, the current cell stays on its student.
    const std::int64_t current = studentIdAt(12);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The name sorts before the fixture's students, so the row goes in at 0 and the others move
    // down by one: the current cell goes from row 12 to row 13.
    await(env.students->create(fixture.classId, {QStringLiteral("Ada"), QStringLiteral("Aachen"), {}, {}}));
    table->setGradebook(gradebook());
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(model->rowCount(), 21);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Aachen, Ada");
    EXPECT_EQ(grid->currentIndex(), model->index(13, 10));
    EXPECT_EQ(studentIdAt(13), current);
    // Only the sideways position is compared here, since a row was added above the visible ones.
    EXPECT_EQ(grid->horizontalScrollBar()->value(), h);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(OverviewTableTest, ArrowKeysMoveThroughNamesAndGradesAndTabLeaves)
{
    before->setFocus();
    QCoreApplication::processEvents();
    // A single Tab has to reach the grid, so neither the outer table nor the names view may be a
    // stop of its own.
    press(Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    // No cell was made current before, so gaining the focus has to do it.
    EXPECT_EQ(grid->currentIndex(), model->index(0, 0)); // the first name

    // Each entry is a key, how often it is pressed, and the cell expected afterwards. The steps
    // build on each other: from (1, 0), 12 times Right gives (1, 12), then 11 times Left gives (1,
    // 1), and 18 times Down gives (19, 1). Reordering or removing one changes what the later ones
    // expect.
    const struct {
        Qt::Key key;
        int times;
        int row;
        int column;
    } steps[] = {
        {Qt::Key_Right, 1, 0, 1}, {Qt::Key_Down, 1, 1, 1}, {Qt::Key_Left, 1, 1, 0},
        {Qt::Key_Left, 1, 1, 0}, // the name is the first cell
        {Qt::Key_Right, 12, 1, 12}, // to the last subject, scrolling right
        {Qt::Key_Left, 11, 1, 1}, // back, scrolling left
        {Qt::Key_Down, 18, 19, 1}, // to the last student, scrolling down
        {Qt::Key_Left, 1, 19, 0}, {Qt::Key_Up, 19, 0, 0}, // up through the names, scrolling up
    };
    for (const auto& step : steps) {
        press(step.key, step.times);
        const QModelIndex current = grid->currentIndex();
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(step.row).arg(step.column).toStdString());
        EXPECT_EQ(current, model->index(step.row, step.column));
        // The current cell is in view, a grade cell clear of the frozen
        // column, a name in the frozen column itself.
        const QTableView* view = step.column == 0 ? names : grid;
        const QRect cell = view->visualRect(current);
        EXPECT_GE(cell.top(), 0);
        EXPECT_LE(cell.bottom(), view->viewport()->height() - 1);
        // The frozen column covers the grid's left strip, so a grade cell with a left edge of 0
        // would be inside the viewport and yet hidden. It has to start at the name column's width
        // or further right.
        EXPECT_GE(cell.left(), step.column == 0 ? 0 : grid->columnWidth(0));
        EXPECT_LE(cell.right(), view->viewport()->width() - 1);
        EXPECT_EQ(names->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    }
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);

    // Tab must leave the table instead of moving to the next cell, and coming back must find the
    // current cell unchanged.
    press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    press(Qt::Key_Backtab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex(), model->index(0, 0));
}

TEST_F(OverviewTableTest, NamesActivateTheirStudentGradesDoNot)
{
    QSignalSpy activated(table, &OverviewTable::studentActivated);
    scrollAway();

    // A click on a name, also with the table scrolled.
    const int row = names->rowAt(names->viewport()->height() / 2);
    // The row is looked up after scrolling, so a click handler that ignored the scroll position
    // would report another student.
    const QRect name = names->visualRect(model->index(row, 0));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, name.center());
    ASSERT_EQ(activated.size(), 1);
    // takeFirst also empties the spy, so the next check can expect a count of 1 again.
    EXPECT_EQ(activated.takeFirst().at(0).value<std::int64_t>(), studentIdAt(row));

    // The pointer shows it over names, not below the last row.
    QMouseEvent over(QEvent::MouseMove, name.center(), names->viewport()->mapToGlobal(name.center()), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(names->viewport(), &over);
    EXPECT_EQ(names->viewport()->cursor().shape(), Qt::PointingHandCursor);

    // Enter on a name.
    grid->setFocus();
    // The focus is on the grid even for a name, so Enter is handled there. Making the cell current
    // must not activate the student by itself, or the count below would be 2.
    grid->setCurrentIndex(model->index(4, 0));
    press(Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.takeFirst().at(0).value<std::int64_t>(), studentIdAt(4));

    // Grade cells: neither a click nor Enter does anything.
    grid->setCurrentIndex(model->index(4, 5));
    // A point 20 pixels from the right edge falls on a grade cell, away from the frozen names; the
    // assertion below confirms it.
    const QModelIndex gradeCell = model->index(grid->rowAt(100), grid->columnAt(grid->viewport()->width() - 20));
    ASSERT_GT(gradeCell.column(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(gradeCell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(gradeCell).center());
    press(Qt::Key_Return);
    // One count covers the click, the double click and Enter.
    EXPECT_EQ(activated.size(), 0);
    EXPECT_EQ(grid->currentIndex(), model->index(4, 5));
}

TEST_F(OverviewTableTest, CellsReadTheirGradeAndExplanationToAssistiveTechnology)
{
    // Asked of the grid rather than the names view, so names and grades are reached through one
    // table, with the names in column 0.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(access, nullptr);
    QAccessibleTableInterface* cells = access->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Covers the first name, an early grade, the last column (12) and the last row (19).
    for (const auto& [row, column] : {std::pair {0, 0}, {2, 1}, {7, 12}, {19, 4}}) {
        QAccessibleInterface* cell = cells->cellAt(row, column);
        ASSERT_NE(cell, nullptr);
        const QModelIndex index = model->index(row, column);
        EXPECT_EQ(cell->text(QAccessible::Name), index.data(Qt::AccessibleTextRole).toString());
        if (column > 0) {
            EXPECT_TRUE(cell->text(QAccessible::Name)
                            .contains(", " + model->headerData(column, Qt::Horizontal).toString() + ": "));
            EXPECT_EQ(cell->text(QAccessible::Description), index.data(Qt::ToolTipRole).toString());
            EXPECT_TRUE(cell->text(QAccessible::Description).startsWith("Durchschnitt "));
        }
    }
}

TEST_F(OverviewTableTest, AveragesFollowTheAverageFormatSetting)
{
    // Declared first and so destroyed last: the directory outlives the setting, and the setting
    // outlives the scope that points to it.
    TempDir dir;
    AverageDecimalsSetting setting(Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))));
    AverageFormatScope scope(&setting);
    // A table of its own inside the scope; the fixture's table is outside it and plays no part
    // here.
    auto* scoped = new OverviewTable;
    scope.setContent(scoped);
    scope.resize(900, 500);
    scope.show();
    scoped->setGradebook(gradebook());
    QCoreApplication::processEvents();
    auto* scopedModel = qobject_cast<OverviewModel*>(child<QTableView>(scoped, "overviewGrid")->model());
    QSignalSpy resets(scopedModel, &QAbstractItemModel::modelReset);

    // The anchors make the patterns exclude each other: "2,3" matches only the first and "2,35"
    // only the second.
    const QRegularExpression one(QStringLiteral("^\\d,\\d$")), two(QStringLiteral("^\\d,\\d\\d$"));
    EXPECT_TRUE(one.match(scopedModel->index(0, 1).data(OverviewModel::AverageTextRole).toString()).hasMatch());
    // The text is read right after the change, without processing events, so it has to follow at
    // once.
    setting.set(2);
    EXPECT_TRUE(two.match(scopedModel->index(0, 1).data(OverviewModel::AverageTextRole).toString()).hasMatch());
    // The explanation must use the new format too: a tooltip still beginning with "Durchschnitt
    // 2,3" would fail against a cell that reads "2,35".
    EXPECT_TRUE(
        scopedModel->index(0, 1)
            .data(Qt::ToolTipRole)
            .toString()
            .startsWith("Durchschnitt " + scopedModel->index(0, 1).data(OverviewModel::AverageTextRole).toString()));
    setting.set(1);
    EXPECT_TRUE(one.match(scopedModel->index(0, 1).data(OverviewModel::AverageTextRole).toString()).hasMatch());
    // Neither change of format may reset the model, which would cost the view its current cell.
    EXPECT_EQ(resets.size(), 0);
}

} // namespace
} // namespace kladdora
