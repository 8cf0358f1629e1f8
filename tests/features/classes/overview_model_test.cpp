// SPDX-License-Identifier: GPL-3.0-or-later
#include "classes/overview_class.h"
#include "features/classes/overview_model.h"
#include "testkit/qstring_printer.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using Origin = OverviewModel::GradeOrigin;
using testkit::OverviewClass;

// Checks the table model behind the class overview, which has one row per student, a name column
// and one column per subject. Tests change a school in a database, capture it as a gradebook and
// hand that to the model; a change is not visible to the model before setGradebook is called with
// a new capture. Three kinds of evidence are used: texts of single cells, the signals noted by
// SignalLog, and a full comparison with a fresh model given the same gradebook. The rule behind
// most of it is that an existing model adapts in place and does not reset, so views can keep their
// state.
const QDate kOctober(2024, 10, 1); // counts for both terms
const QDate kMarch(2025, 3, 3); // counts for the whole year only

// Every signal a model sends about its shape and content, as text.
class SignalLog {
public:
    // Connects with the member context as receiver, so the connections end with the log. This
    // matters because the lambdas write to this object while the model usually outlives it, for
    // example where a loop makes one log per step.
    explicit SignalLog(QAbstractItemModel* model)
    {
        // Writes a signal as name, first and last index, both inclusive: a single row inserted at
        // 1 becomes "rowsInserted 1-1".
        auto range = [](const char* what, int first, int last) {
            return QStringLiteral("%1 %2-%3").arg(QString::fromLatin1(what)).arg(first).arg(last);
        };
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, [this] { lines << "modelReset"; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context, [this] { lines << "layoutChanged"; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context,
            [=, this](const QModelIndex&, int a, int b) { lines << range("rowsInserted", a, b); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context,
            [=, this](const QModelIndex&, int a, int b) { lines << range("rowsRemoved", a, b); });
        // The target follows Qt's convention: it is the row before which the block is placed,
        // counted before the move. Row 0 going to the end of four rows therefore reads "rowsMoved
        // 0-0 to 4", not "to 3".
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &context,
            [=, this](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
                lines << range("rowsMoved", a, b) + QStringLiteral(" to %1").arg(to);
            });
        QObject::connect(model, &QAbstractItemModel::columnsInserted, &context,
            [=, this](const QModelIndex&, int a, int b) { lines << range("columnsInserted", a, b); });
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, &context,
            [=, this](const QModelIndex&, int a, int b) { lines << range("columnsRemoved", a, b); });
        QObject::connect(model, &QAbstractItemModel::columnsMoved, &context,
            [=, this](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
                lines << range("columnsMoved", a, b) + QStringLiteral(" to %1").arg(to);
            });
        // Notes both corners as row,column, so "dataChanged 0,1-0,1" stands for exactly one cell.
        // The roles sent along are not recorded.
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, &context, [this](const QModelIndex& a, const QModelIndex& b) {
                lines << QStringLiteral("dataChanged %1,%2-%3,%4")
                             .arg(a.row())
                             .arg(a.column())
                             .arg(b.row())
                             .arg(b.column());
            });
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, &context,
            [=, this](Qt::Orientation, int a, int b) { lines << range("headerDataChanged", a, b); });
    }

    // The signals whose names start with `prefix`.
    QStringList of(const QString& prefix) const { return lines.filter(QRegularExpression("^" + prefix)); }
    // True when rows or columns came, went or moved, or when the model was reset or laid out anew.
    // The pattern is anchored at the start, so dataChanged and headerDataChanged do not count.
    bool structural() const { return !lines.filter(QRegularExpression("^(model|layout|rows|columns)")).isEmpty(); }

    // Signals in the order they arrived. Tests clear the list between steps to look at one step
    // alone.
    QStringList lines;
    // Declared after the lines and thus destroyed before them, so the connections are cut while
    // the list still exists.
    QObject context;
};

// Everything the model answers, cell by cell and header by header.
QStringList contents(const QAbstractItemModel& model)
{
    // The roles to compare. A role left out here would be missed by the comparisons with a fresh
    // model, so a new role of the model belongs in this list too.
    const int roles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole,
        OverviewModel::AverageTextRole, OverviewModel::GradeOriginRole, OverviewModel::StudentIdRole,
        OverviewModel::InactiveRole, OverviewModel::AvatarSeedRole, OverviewModel::PictureRole};
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << "header " + model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            // Each entry starts with its position, as in "0,1|2|...", so a failed comparison names
            // the cell that differs.
            QString line = QStringLiteral("%1,%2").arg(r).arg(c);
            for (const int role : roles)
                line += QLatin1Char('|') + model.index(r, c).data(role).toString();
            out << line;
        }
    }
    return out;
}

// Finds a student by id, since the row changes with every rename or insertion. A student not in
// the model gives -1, from which the model makes an invalid index.
int rowOf(const QAbstractItemModel& model, std::int64_t studentId)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 0).data(OverviewModel::StudentIdRole).value<qint64>() == studentId)
            return r;
    }
    return -1;
}

// A cell that has nothing for the role gives an empty string, so a missing value and an empty text
// look alike here.
QString cellText(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

// The model under test, checked by QAbstractItemModelTester throughout.
struct TestedModel {
    // In Fatal mode a breach of the item model contract, such as a wrong row count after an
    // insertion, aborts at the signal that caused it.
    TestedModel()
        : tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }
    // Has to stand before the tester, which takes its address on construction and must be
    // destroyed first.
    OverviewModel model;
    QAbstractItemModelTester tester;
};

class OverviewModelTest : public testing::Test {
protected:
    // A new class in its own database for each test, empty until the test adds subjects and
    // students.
    OverviewClass school;
};

// Checks the order of rows and columns and the roles of the name column. Students are added out of
// order on purpose, so the expected order cannot come from their ids.
TEST_F(OverviewModelTest, RowsAreStudentsAndColumnsSubjectsInTheGradebooksOrder)
{
    const auto mathe = school.subject("Mathematik");
    const auto deutsch = school.subject("Deutsch");
    const auto kunst = school.subject("Kunst");
    school.moveSubject(kunst, -2); // Kunst, Mathematik, Deutsch
    const auto mueller = school.student("Xaver", "Müller");
    const auto adams = school.student("Tom", "Adams");
    // The small initial tests the collation: by plain character codes "meier" would come after
    // "Müller", while the expected order puts it between Adams and Müller.
    const auto meier = school.student("Anna", "meier");
    school.deactivate(meier);

    TestedModel tested;
    const OverviewModel& model = tested.model;
    tested.model.setGradebook(school.gradebook());

    ASSERT_EQ(model.rowCount(), 3);
    // Three subjects plus the name column in front, which is why subject columns start at 1 and
    // the first header is empty.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Kunst");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Mathematik");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Deutsch");

    const struct {
        QString name;
        std::int64_t id;
        bool inactive;
    } rows[] = {{"Adams, Tom", adams, false}, {"meier, Anna", meier, true}, {"Müller, Xaver", mueller, false}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cellText(model, r, 0), rows[r].name);
        EXPECT_EQ(cellText(model, r, 0, Qt::AccessibleTextRole), rows[r].name);
        // The seed was built from the last name alone, so the part before the comma is cut out:
        // "Adams, Tom" gives "seed-Adams".
        EXPECT_EQ(cellText(model, r, 0, OverviewModel::AvatarSeedRole), "seed-" + rows[r].name.section(',', 0, 0));
        // The id and the inactive flag are answered in each column, not just for the name, so code
        // holding a grade cell can tell whose it is.
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(model.index(r, c).data(OverviewModel::StudentIdRole).value<qint64>(), rows[r].id);
            EXPECT_EQ(model.index(r, c).data(OverviewModel::InactiveRole).toBool(), rows[r].inactive);
        }
    }
    // The deactivated student keeps a row; those who cannot see the dimmed
    // avatar are told.
    EXPECT_EQ(cellText(model, 1, 0, Qt::AccessibleDescriptionRole), "deaktiviert");
    EXPECT_EQ(cellText(model, 0, 0, Qt::AccessibleDescriptionRole), QString());
    (void)mathe;
    (void)deutsch;
}

// Covers the ways a grade can come about: set equal to the suggestion, set against it, only
// suggested, set without a suggestion, and absent altogether.
TEST_F(OverviewModelTest, GradeCellsShowGradeAverageAndWhereTheGradeComesFrom)
{
    const auto mathe = school.subject("Mathematik");
    const auto deutsch = school.subject("Deutsch");
    const auto abel = school.student("Kai", "Abel");
    const auto brandt = school.student("Lou", "Brandt");
    const auto cohen = school.student("Mia", "Cohen");
    const auto m1 = school.exam(mathe, kOctober);
    const auto m2 = school.exam(mathe, kMarch);
    const auto d1 = school.exam(deutsch, kOctober);
    // Abel: suggestion 2 in Mathematik, set explicitly to 2 as well.
    school.grade(m1, abel, "2");
    // This exam lies in the second half-year and still counts, because the model shows the whole
    // year by default.
    school.grade(m2, abel, "2");
    school.termGrade(abel, mathe, Term::finalTerm, 2);
    // Brandt: suggestion 3 in Mathematik, set to 1.
    school.grade(m1, brandt, "3");
    school.grade(m2, brandt, "3");
    school.termGrade(brandt, mathe, Term::finalTerm, 1);
    // Cohen: only the suggestion in Mathematik (2- counts 2.33), and in
    // Deutsch an explicit 4 without any grade to suggest from.
    school.grade(m1, cohen, "2-");
    // With no average there is no suggestion to agree with, so this 4 is expected as overridden
    // and not as explicitly set.
    school.termGrade(cohen, deutsch, Term::finalTerm, 4);
    // Abel has an absence in Deutsch, Brandt nothing at all.
    await(school.env.exams->setAbsent(d1, abel, true));

    TestedModel tested;
    const OverviewModel& model = tested.model;
    tested.model.setGradebook(school.gradebook());

    // Rows 0 to 2 are Abel, Brandt and Cohen; column 1 is Mathematik and column 2 is Deutsch. For
    // Cohen, 2- counts 2.33: the average shows "2,3" and the suggestion rounds to 2. Abel's
    // absence in Deutsch leaves grade and average as dashes, the same as Brandt's cell without any
    // entry.
    const struct {
        int row;
        int column;
        QString grade;
        QString average;
        Origin origin;
        QString toolTip;
        QString accessible;
    } cases[] = {
        {0, 1, "2", "2,0", Origin::explicitlySet, "Durchschnitt 2,0", "Kai Abel, Mathematik: 2 (Durchschnitt 2,0)"},
        {1, 1, "1", "3,0", Origin::overridden, "Durchschnitt 3,0 · Abweichend vom Vorschlag",
            "Lou Brandt, Mathematik: 1 (Durchschnitt 3,0)"},
        {2, 1, "2", "2,3", Origin::suggested, "Durchschnitt 2,3 · Vorschlag",
            "Mia Cohen, Mathematik: 2 (Durchschnitt 2,3)"},
        {2, 2, "4", "–", Origin::overridden, "Durchschnitt – · Abweichend vom Vorschlag",
            "Mia Cohen, Deutsch: 4 (Durchschnitt –)"},
        {0, 2, "–", "–", Origin::none, "Durchschnitt –", "Kai Abel, Deutsch: – (Durchschnitt –)"},
        {1, 2, "–", "–", Origin::none, "Durchschnitt –", "Lou Brandt, Deutsch: – (Durchschnitt –)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessible.toStdString());
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.grade);
        EXPECT_EQ(index.data(OverviewModel::AverageTextRole).toString(), c.average);
        EXPECT_EQ(index.data(OverviewModel::GradeOriginRole).value<Origin>(), c.origin);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.toolTip);
        // The description repeats the tooltip, so the origin of a grade, which is otherwise shown
        // by colour, also reaches screen readers.
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), c.toolTip);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), c.accessible);
    }
}

// Uses data that differs between the terms. The whole year averages 1 and 3 to 2,0 and suggests 2;
// the half-year has only the 1 from October, but a term grade of 4 set against it.
TEST_F(OverviewModelTest, TermSwitchChangesValuesInPlace)
{
    const auto mathe = school.subject("Mathematik");
    const auto abel = school.student("Kai", "Abel");
    school.student("Lou", "Brandt");
    school.grade(school.exam(mathe, kOctober), abel, "1");
    school.grade(school.exam(mathe, kMarch), abel, "3");
    school.termGrade(abel, mathe, Term::midterm, 4);

    TestedModel tested;
    OverviewModel& model = tested.model;
    model.setGradebook(school.gradebook());
    EXPECT_EQ(model.term(), Term::finalTerm);
    EXPECT_EQ(cellText(model, 0, 1), "2");
    EXPECT_EQ(cellText(model, 0, 1, OverviewModel::AverageTextRole), "2,0");
    EXPECT_EQ(model.index(0, 1).data(OverviewModel::GradeOriginRole).value<Origin>(), Origin::suggested);

    // Created after the first gradebook is in, so the insertions of the initial fill are not in
    // the log.
    SignalLog log(&model);
    model.setTerm(Term::midterm);
    EXPECT_FALSE(log.structural()) << log.lines.join("; ").toStdString();
    // Brandt has no grades and shows dashes in both terms, and the name column does not depend on
    // the term. Reporting more than this one cell would repaint for nothing.
    EXPECT_EQ(log.lines, QStringList {"dataChanged 0,1-0,1"}); // only Abel's Mathematik cell changed
    EXPECT_EQ(cellText(model, 0, 1), "4");
    EXPECT_EQ(cellText(model, 0, 1, OverviewModel::AverageTextRole), "1,0");
    EXPECT_EQ(cellText(model, 0, 1, Qt::ToolTipRole), "Durchschnitt 1,0 · Abweichend vom Vorschlag");

    log.lines.clear();
    model.setTerm(Term::finalTerm);
    model.setTerm(Term::finalTerm); // no change: no signal
    // Two calls but a single entry: the second one sets the term that is already active.
    EXPECT_EQ(log.lines, QStringList {"dataChanged 0,1-0,1"});
    EXPECT_EQ(cellText(model, 0, 1), "2");
}

// The 2- counts 2.33, which reads "2,3" with the default of one decimal and "2,33" with two. The
// average also appears inside the tooltip and the accessible text, so those must follow, while the
// grade stays 2.
TEST_F(OverviewModelTest, DecimalsChangeTheAverageTextsInPlace)
{
    const auto mathe = school.subject("Mathematik");
    const auto abel = school.student("Kai", "Abel");
    school.grade(school.exam(mathe, kOctober), abel, "2-");

    TestedModel tested;
    OverviewModel& model = tested.model;
    model.setGradebook(school.gradebook());
    SignalLog log(&model);
    model.setDecimals(2);
    EXPECT_FALSE(log.structural());
    EXPECT_EQ(log.of("dataChanged").size(), 1);
    EXPECT_EQ(cellText(model, 0, 1, OverviewModel::AverageTextRole), "2,33");
    EXPECT_EQ(cellText(model, 0, 1, Qt::ToolTipRole), "Durchschnitt 2,33 · Vorschlag");
    EXPECT_EQ(cellText(model, 0, 1, Qt::AccessibleTextRole), "Kai Abel, Mathematik: 2 (Durchschnitt 2,33)");
}

// Hands the model new gradebooks whose students and subjects are the same, so no row or column may
// come, go or move, and only real differences may be signalled.
TEST_F(OverviewModelTest, NewGradebookWithTheSameStudentsAndSubjectsOnlyChangesData)
{
    const auto mathe = school.subject("Mathematik");
    const auto deutsch = school.subject("Deutsch");
    const auto abel = school.student("Kai", "Abel");
    const auto brandt = school.student("Lou", "Brandt");
    const auto m1 = school.exam(mathe, kOctober);
    // An exam without grades, so the Deutsch cells stay dashes throughout and change only through
    // the subject's name.
    school.exam(deutsch, kOctober);
    school.grade(m1, abel, "2");
    school.grade(m1, brandt, "3");

    TestedModel tested;
    OverviewModel& model = tested.model;
    model.setGradebook(school.gradebook());
    SignalLog log(&model);

    // The same data in a new gradebook: nothing to tell.
    model.setGradebook(school.gradebook());
    // The gradebook is a different object with equal content, so the model has to compare what it
    // shows and not just the pointer.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("; ").toStdString();

    // One changed grade: that cell.
    school.grade(m1, brandt, "5");
    model.setGradebook(school.gradebook());
    // Brandt is row 1 and Mathematik is column 1; Abel's row above is untouched and must stay out
    // of the range.
    EXPECT_EQ(log.lines, QStringList {"dataChanged 1,1-1,1"});
    EXPECT_EQ(cellText(model, 1, 1), "5");

    // A renamed subject: its header and its cells (their accessible text
    // names it). A deactivated student: the row's cells, the name cell among
    // them. Both in one range.
    log.lines.clear();
    school.renameSubject(deutsch, "Deutsch (LK)");
    school.deactivate(abel);
    model.setGradebook(school.gradebook());
    EXPECT_FALSE(log.structural()) << log.lines.join("; ").toStdString();
    EXPECT_EQ(log.of("headerDataChanged"), QStringList {"headerDataChanged 2-2"});
    // The rename touches column 2 in both rows, the deactivation touches row 0 in all three
    // columns. The smallest rectangle around them runs from 0,0 to 1,2 and takes in Brandt's
    // unchanged name and Mathematik cells as well.
    EXPECT_EQ(log.of("dataChanged"), QStringList {"dataChanged 0,0-1,2"});
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Deutsch (LK)");
    EXPECT_TRUE(model.index(0, 0).data(OverviewModel::InactiveRole).toBool());
    EXPECT_EQ(cellText(model, 0, 2, Qt::AccessibleTextRole), "Kai Abel, Deutsch (LK): – (Durchschnitt –)");
}

// Applies one change per step and expects exactly one structural signal for it. The steps build on
// each other, so the expected indexes hold only in this order.
TEST_F(OverviewModelTest, ChangedStudentsAndSubjectsAreInsertedRemovedAndMoved)
{
    const auto mathe = school.subject("Mathematik");
    const auto deutsch = school.subject("Deutsch");
    const auto abel = school.student("Kai", "Abel");
    const auto brandt = school.student("Lou", "Brandt");
    const auto cohen = school.student("Mia", "Cohen");
    const auto m1 = school.exam(mathe, kOctober);
    school.grade(m1, abel, "1");
    school.grade(m1, brandt, "2");
    school.grade(m1, cohen, "3");

    // Lives outside the table because one step fills it and the next one reads it. The lambdas
    // capture by reference and see the new id.
    std::int64_t kunst = 0;
    // The rows start as Abel, Brandt, Cohen. Baum lands at 1, and Abel as Zander moves behind all
    // four. As Bäcker he goes before Baum, since ä sorts like a; by character codes he would end
    // up after Brandt. Brandt is at 1 when removed. Kunst is added as column 3 and moves to 1, the
    // first place after the names, which pushes Deutsch to 3 for the last step.
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList structure;
    } cases[] = {
        {"a student is added", [&] { school.student("Ben", "Baum"); }, {"rowsInserted 1-1"}},
        {"a student is renamed to the end", [&] { school.rename(abel, "Kai", "Zander"); }, {"rowsMoved 0-0 to 4"}},
        {"a student is renamed to where \"ä\" sorts, beside \"a\"", [&] { school.rename(abel, "Kai", "Bäcker"); },
            {"rowsMoved 3-3 to 0"}},
        {"and back to the end", [&] { school.rename(abel, "Kai", "Zander"); }, {"rowsMoved 0-0 to 4"}},
        {"a student is removed", [&] { school.removeStudent(brandt); }, {"rowsRemoved 1-1"}},
        {"a subject is added", [&] { kunst = school.subject("Kunst"); }, {"columnsInserted 3-3"}},
        {"a subject is moved to the front", [&] { school.moveSubject(kunst, -2); }, {"columnsMoved 3-3 to 1"}},
        {"a subject is removed", [&] { school.removeSubject(deutsch); }, {"columnsRemoved 3-3"}},
    };

    TestedModel tested;
    OverviewModel& model = tested.model;
    model.setGradebook(school.gradebook());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each step at Cohen's current row. Cohen is the student no step removes,
        // so the index has to stay valid through each change.
        const QPersistentModelIndex cohenCell = model.index(rowOf(model, cohen), 1);
        ASSERT_TRUE(cohenCell.isValid());
        SignalLog log(&model);
        c.change();
        model.setGradebook(school.gradebook());
        // Leaves out dataChanged and headerDataChanged, which may come along with a structural
        // change and are not fixed by this test.
        EXPECT_EQ(log.of("(model|layout|rows|columns)"), c.structure);
        // Persistent indexes follow their student.
        EXPECT_EQ(cohenCell.data(OverviewModel::StudentIdRole).value<qint64>(), cohen);
        // And the result is what a fresh model shows.
        OverviewModel fresh;
        // Uses the very gradebook the model holds, so a difference can only come from the way the
        // model got there.
        fresh.setGradebook(model.gradebook());
        EXPECT_EQ(contents(model), contents(fresh));
    }
    // The end state after all steps: Baum, Cohen, Zander against Kunst and Mathematik. The final
    // check finds Abel's 1 under his new name and in the shifted column, so the grade followed
    // both moves.
    EXPECT_EQ(cellText(model, 0, 0), "Baum, Ben");
    EXPECT_EQ(cellText(model, 2, 0), "Zander, Kai");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Kunst");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Mathematik");
    EXPECT_EQ(cellText(model, 2, 2), "1");
}

// Bundles several changes into one gradebook, where indexes shift while the model is still working
// through them. The exact signals are left open; what counts is the result and that no reset or
// layout change was used to reach it.
TEST_F(OverviewModelTest, ManyChangesAtOnceEndLikeAFreshModel)
{
    // Each step changes students and subjects together, so that one new
    // gradebook needs removals, moves and insertions of rows and columns.
    QList<std::int64_t> subjects;
    // The lists keep the ids in the order of creation, so subjects[4] remains Kunst wherever its
    // column is by then.
    for (const char* name : {"Mathematik", "Deutsch", "Englisch", "Biologie", "Kunst"})
        subjects << school.subject(name);
    QList<std::int64_t> students;
    for (const char* last : {"Abel", "Brandt", "Cohen", "Dorn", "Esser", "Fink"})
        students << school.student("Kim", last);
    for (const auto subject : subjects) {
        const auto exam = school.exam(subject, kOctober);
        // The formula stays within 1 to 6 and gives the six students of a subject six different
        // grades. For a subject with id 1 they are 2, 3, 4, 5, 6, 1. A cell that ended up in the
        // wrong row would therefore show in the comparison.
        for (int i = 0; i < students.size(); ++i)
            school.grade(exam, students[i], QByteArray::number(1 + (i + subject) % 6).constData());
    }

    TestedModel tested;
    OverviewModel& model = tested.model;
    model.setGradebook(school.gradebook());
    // Captures everything changed since the last call as a single gradebook. Calling it after each
    // change would turn the test back into single steps.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        SignalLog log(&model);
        model.setGradebook(school.gradebook());
        EXPECT_TRUE(log.of("(model|layout)").isEmpty()) << log.lines.join("; ").toStdString();
        OverviewModel fresh;
        fresh.setGradebook(model.gradebook());
        EXPECT_EQ(contents(model), contents(fresh));
    };

    // Nothing reaches the model until check runs. By then the subjects read Kunst, Mathematik,
    // Deutsch, Biologie, Chemie: one column moved to the front, one gone from the middle and one
    // new at the end.
    school.removeStudent(students[1]);
    school.rename(students[0], "Kim", "Gross"); // to the end
    school.student("Kim", "Christ"); // between the others
    school.moveSubject(subjects[4], -4); // Kunst first
    school.removeSubject(subjects[2]);
    school.subject("Chemie"); // at the end
    check("first");

    // Starts from the result of the first round. The rows end as Aaron, Christ, Cohen, Gross,
    // Yilmaz, Zeller, and the subjects as Kunst, Deutsch, Mathematik, Chemie.
    school.removeStudent(students[3]);
    school.removeStudent(students[4]);
    school.rename(students[5], "Kim", "Aaron"); // to the front
    school.student("Kim", "Zeller");
    school.student("Kim", "Yilmaz");
    school.moveSubject(subjects[0], 2);
    school.removeSubject(subjects[3]);
    check("second");

    // And to nothing, and back.
    SignalLog log(&model);
    // A null gradebook is a valid input and empties the model. The name column stays, so the
    // column count falls to 1 and not to 0.
    model.setGradebook(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    model.setGradebook(school.gradebook());
    OverviewModel fresh;
    fresh.setGradebook(model.gradebook());
    EXPECT_EQ(contents(model), contents(fresh));
    // The log has run since before the emptying, so this covers both directions: even losing and
    // regaining all rows has to go through removals and insertions.
    EXPECT_TRUE(log.of("modelReset").isEmpty());
}

} // namespace
} // namespace kladdora
