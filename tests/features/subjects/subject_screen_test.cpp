// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "features/subjects/exam_row.h"
#include "features/subjects/subject_screen.h"
#include "testkit/await.h"
#include "testkit/class_data_env.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/shared/exam_dialog.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/screen_scaffold.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::day;
using testkit::scalar;

// Descending fractions that SetUp hands to switchToPoints together with the value 20. With them a
// result of 20 shows up as the average "1,0" in the exam row.
const QList<double> standard {0.92, 0.81, 0.67, 0.5, 0.3};

// The real program on a class "7a" with four students and the subjects
// "Mathe" and "Kunst". Mathe has the tracks "Schriftlich" (weight 2) with
// the exams "x" (01.09.), "1" (08.10., graded 2 and 3) and "2" (05.11., in
// points, no results yet), and "Mündlich" (weight 1) without exams; Kunst
// has no tracks.
class SubjectScreenTest : public testing::Test {
protected:
    // Seeds the data inside the callback given to RunningApp. Each create is awaited because the
    // next one needs the id it returns: tracks need their subject, exams their track.
    void SetUp() override
    {
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            // The first element names std::pair, so the plain braces after it are read as the same
            // type. Inside the loop `first` is the student's first name and hides the member of
            // that name; after the loop `first` is the exam id again.
            for (const auto& [first, last] :
                {std::pair {"Anna", "Arndt"}, {"Ben", "Bode"}, {"Cem", "Cakir"}, {"Dana", "Dietz"}}) {
                // Ids are appended in the order of creation, so students[0] is Anna and
                // students[1] is Ben. The first name also fills the third field, and the fourth
                // stays empty.
                students.append(await(s.studentRepository->create(
                    classId, {QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(first), {}})));
            }
            math = await(s.subjectRepository->createSubject(classId, QStringLiteral("Mathe")));
            art = await(s.subjectRepository->createSubject(classId, QStringLiteral("Kunst")));
            // Schriftlich is created before Mündlich, and the tests count on finding it as section
            // 0 with Mündlich as section 1.
            written = await(s.subjectRepository->createTrack(math, QStringLiteral("Schriftlich"), 2));
            oral = await(s.subjectRepository->createTrack(math, QStringLiteral("Mündlich"), 1));
            first = await(s.examRepository->create(written, day(2024, 10, 8), QStringLiteral("1")));
            second = await(s.examRepository->create(written, day(2024, 11, 5), QStringLiteral("2")));
            // Created last but dated first, so a list in the order of creation would differ from
            // one in the order of dates.
            named = await(s.examRepository->create(written, day(2024, 9, 1), QStringLiteral("x")));
            // Only this exam is counted in points. It gets no results here, so its row reads
            // "Punkte" and "0 von 4 benotet".
            await(s.examRepository->switchToPoints(second, standard, 20));
            await(s.examRepository->setGrade(first, students[0], Grade(2)));
            await(s.examRepository->setGrade(first, students[1], Grade(3)));
        });
        // The long lifetime keeps a notice from expiring before a test reads it with toastTexts;
        // an empty list then does not come from a notice that has already gone.
        ToastHost::forWidget(app())->setLifetime(600000);
        // Qt gives a widget the keyboard focus only in the active window, and the tests below
        // check hasFocus.
        QApplication::setActiveWindow(app());
    }

    // The pointer stays owned by `running`, so it may be used only after SetUp has filled that
    // member.
    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }

    // Opens the subject's screen and waits until it shows `what` (the page
    // or the missing text).
    SubjectScreen* open(std::int64_t subjectId, const char* what = "subjectPage")
    {
        running->router().go(Routes::subject(classId, subjectId));
        SubjectScreen* screen = nullptr;
        // Each poll asks for the page again, since the navigation may still be under way. Another
        // kind of page, a view without content and content of another name all count as not yet
        // there. On a timeout the result is null, even if a SubjectScreen was found.
        const bool shown = waitUntil([&] {
            screen = qobject_cast<SubjectScreen*>(running->page());
            QWidget* content = screen ? testkit::child<AsyncView>(screen, "subjectView")->content() : nullptr;
            return content && content->objectName() == QLatin1String(what);
        });
        return shown ? screen : nullptr;
    }
    // Works on the loaded page only: the cast gives null when the view shows something that is not
    // a ScreenScaffold. Call it after open() has returned a screen with its default `what`.
    static ScreenScaffold* page(SubjectScreen* screen)
    {
        return qobject_cast<ScreenScaffold*>(testkit::child<AsyncView>(screen, "subjectView")->content());
    }
    // Sorted by position on the screen, so an index means the place the user sees and not the
    // order in which the widgets were made.
    static QList<QFrame*> sections(const QWidget* screen)
    {
        return testkit::shownTopToBottom<QFrame>(screen, QStringLiteral("trackSection"));
    }
    static QList<QPushButton*> examRows(const QWidget* section)
    {
        return testkit::shownTopToBottom<QPushButton>(section, QStringLiteral("examRow"));
    }
    // What an exam row shows, as one line.
    static QString rowText(const QWidget* row)
    {
        // An exam with grades gives four parts, as in "08.10.2024 | 1 | 2 von 4 benotet | 2,5". An
        // exam in points has "Punkte" as an extra part after its name.
        return qobject_cast<const ExamRow*>(row)->shownTexts().join(QStringLiteral(" | "));
    }
    static QStringList rowTexts(const QWidget* section)
    {
        QStringList texts;
        for (QPushButton* row : examRows(section))
            texts << rowText(row);
        return texts;
    }

    std::optional<testkit::RunningApp> running;
    // Ids filled by SetUp: `written` and `oral` are tracks of `math`, while `first`, `second` and
    // `named` are exams of `written`.
    std::int64_t classId = 0, math = 0, art = 0, written = 0, oral = 0, first = 0, second = 0, named = 0;
    QList<std::int64_t> students;
};

TEST_F(SubjectScreenTest, ShowsEachTrackWithItsExams)
{
    SubjectScreen* screen = open(math);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(page(screen)->title(), QStringLiteral("Mathe"));
    EXPECT_EQ(page(screen)->subtitle(), QStringLiteral("7a"));
    auto* classButton = testkit::child<QPushButton>(screen, "classButton");
    EXPECT_EQ(classButton->text(), QStringLiteral("7a"));
    EXPECT_EQ(classButton->accessibleName(), QStringLiteral("7a"));

    const QList<QFrame*> shown = sections(screen);
    ASSERT_EQ(shown.size(), 2);
    // The shares are each weight over the sum: 2 / (2 + 1) is 67 % and 1 / 3 is 33 %. The rows go
    // by date, so "x" leads although it was created last. The average of the grades 2 and 3 is
    // 2,5, and an exam without results shows a dash.
    const struct {
        const char* name;
        const char* share;
        QStringList rows;
    } expected[] = {
        {"Schriftlich", "Gewichtung 2 · 67 %",
            {"01.09.2024 | x | 0 von 4 benotet | –", "08.10.2024 | 1 | 2 von 4 benotet | 2,5",
                "05.11.2024 | 2 | Punkte | 0 von 4 benotet | –"}},
        {"Mündlich", "Gewichtung 1 · 33 %", {}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(testkit::child<ElidedLabel>(shown[i], "trackName")->fullText(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(testkit::child<QLabel>(shown[i], "trackShare")->text(), QString::fromUtf8(expected[i].share));
        EXPECT_EQ(rowTexts(shown[i]), expected[i].rows);
        // isVisibleTo asks whether the text would show if its section did, so the answer does not
        // depend on anything above the section. It has to be true exactly when the track has no
        // rows.
        EXPECT_EQ(testkit::child<QLabel>(shown[i], "noExamsText")->isVisibleTo(shown[i]), expected[i].rows.isEmpty());
        EXPECT_EQ(testkit::child<QPushButton>(shown[i], "newExamButton")->text(), QStringLiteral("Neue Prüfung"));
    }
    EXPECT_EQ(testkit::child<QLabel>(shown[1], "noExamsText")->text(), QStringLiteral("Noch keine Prüfungen."));
    EXPECT_FALSE(testkit::child<QLabel>(page(screen), "noTracksText")->isVisible());
    // A row is read out as what it shows.
    EXPECT_EQ(examRows(shown[0])[2]->accessibleName(), QStringLiteral("2, 05.11.2024, Punkte, 0 von 4 benotet, Ø –"));

    // The location is compared right after the click without waiting, so the button has to
    // navigate synchronously.
    classButton->click();
    EXPECT_EQ(running->router().location(), Routes::schoolClass(classId));
}

TEST_F(SubjectScreenTest, ASubjectWithoutTracksPointsToTheSubjectsTab)
{
    SubjectScreen* screen = open(art);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(page(screen)->title(), QStringLiteral("Kunst"));
    // The label is kept across the write below and asked again afterwards, so the page has to hide
    // it and not replace it.
    auto* hint = testkit::child<QLabel>(page(screen), "noTracksText");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Lege zuerst im Reiter „Fächer“ Bereiche an."));
    EXPECT_TRUE(sections(screen).isEmpty());

    // Its first track shows up in place of the hint.
    await(services().subjectRepository->createTrack(art, QStringLiteral("Praxis"), 1));
    // The write goes straight to the repository, so the screen has to notice it by itself. A lone
    // track of weight 1 then holds 1 / 1, which is 100 %.
    EXPECT_TRUE(waitUntil([&] { return sections(screen).size() == 1; }));
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(
        testkit::child<QLabel>(sections(screen)[0], "trackShare")->text(), QStringLiteral("Gewichtung 1 · 100 %"));
}

TEST_F(SubjectScreenTest, AMissingOrVanishingSubjectIsSaidSo)
{
    const QString missing = QStringLiteral("Dieses Fach existiert nicht mehr.");
    const auto otherClass = await(services().classRepository->create(QStringLiteral("8b"), 2024));
    // This id exists in the database but belongs to 8b. Since open() builds the route with the id
    // of 7a, finding the subject is not enough: its class has to match too.
    const auto foreign = await(services().subjectRepository->createSubject(otherClass, QStringLiteral("Physik")));
    // Never there, and a subject of another class under this class's path.
    for (const std::int64_t id : {std::int64_t(99999), foreign}) {
        SCOPED_TRACE(id);
        SubjectScreen* screen = open(id, "subjectMissing");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(testkit::child<QLabel>(screen, "subjectMissingText")->text(), missing);
    }

    // Deleted while it is shown; the same screen then follows another route.
    SubjectScreen* screen = open(art);
    ASSERT_NE(screen, nullptr);
    await(services().subjectRepository->deleteSubject(art));
    // The deletion reaches the view some time after the await returns, and the content may be null
    // in between, hence the poll with its null check.
    EXPECT_TRUE(waitUntil([&] {
        QWidget* content = testkit::child<AsyncView>(screen, "subjectView")->content();
        return content && content->objectName() == QLatin1String("subjectMissing");
    }));
    // Comparing the pointers shows that the screen is reused when only the subject in the route
    // changes, and that it recovers from the missing state.
    EXPECT_EQ(open(math), screen);
    EXPECT_EQ(page(screen)->title(), QStringLiteral("Mathe"));
}

TEST_F(SubjectScreenTest, NewExamProposesTheNextNameAndOpensTheExam)
{
    // Schriftlich holds "1", "2" and "x". The proposal is 3 and not 4, so "x" does not count
    // towards the number. Mündlich has no exams and starts at 1.
    const struct {
        std::int64_t* track;
        const char* proposed;
        const char* typed; // none: keep the proposal
    } cases[] = {{&written, "3", nullptr}, {&oral, "1", " Referat "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        SubjectScreen* screen = open(math);
        ASSERT_NE(screen, nullptr);
        QFrame* section = sections(screen)[*c.track == written ? 0 : 1];
        testkit::child<QPushButton>(section, "newExamButton")->click();
        auto* dialog = testkit::shownDialog<ExamDialog>(app(), "examDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Neue Prüfung"));
        auto* name = testkit::child<QLineEdit>(dialog, "examName");
        EXPECT_EQ(name->text(), QString::fromUtf8(c.proposed));
        EXPECT_EQ(testkit::child<QDateEdit>(dialog, "examDate")->date(), QDate::currentDate());
        if (c.typed)
            name->setText(QString::fromUtf8(c.typed));
        const auto before = scalar(database(), "SELECT count(*) FROM exams WHERE track_id = ?1", *c.track);
        testkit::child<QPushButton>(dialog, "confirmButton")->click();

        // What the database should hold: " Referat " is stored as "Referat", and an untouched
        // proposal is stored as it is.
        const QString stored = c.typed ? QString::fromUtf8(c.typed).trimmed() : QString::fromUtf8(c.proposed);
        std::int64_t created = -1;
        // Two things have to come true: the row is in the table, and the router has gone to the
        // exam with that row's id. `created` stays -1 until the row is found, which keeps the
        // route from being compared with an id that does not exist.
        EXPECT_TRUE(waitUntil([&] {
            created = await(database().run([&](SqlContext& ctx) {
                Statement st = ctx.prepare("SELECT id FROM exams WHERE track_id = ?1 AND name = ?2");
                st.bind(1, *c.track);
                st.bind(2, stored);
                return st.step() ? st.int64(0) : std::int64_t(-1);
            }));
            return created > 0 && running->router().location() == Routes::exam(classId, created);
        }));
        EXPECT_EQ(scalar(database(), "SELECT count(*) FROM exams WHERE track_id = ?1", *c.track), before + 1);
        // Dated today, at midnight.
        const auto date = scalar(database(), "SELECT date FROM exams WHERE id = ?1", created);
        // The column holds seconds since the epoch, taken at midnight in local time, so the
        // expected value is built in local time as well.
        EXPECT_EQ(date, QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch());
        EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
    }
}

TEST_F(SubjectScreenTest, ACancelledNewExamWritesNothing)
{
    SubjectScreen* screen = open(math);
    ASSERT_NE(screen, nullptr);
    // SQLite's total_changes() counts the rows inserted, updated or deleted since the connection
    // was opened. Two equal readings therefore rule out a write to any table on that connection.
    const auto before = scalar(database(), "SELECT total_changes()");
    testkit::child<QPushButton>(sections(screen)[0], "newExamButton")->click();
    auto* dialog = testkit::shownDialog<ExamDialog>(app(), "examDialog");
    ASSERT_NE(dialog, nullptr);
    // A blank name keeps the dialog open; then it is cancelled.
    testkit::child<QLineEdit>(dialog, "examName")->setText(QStringLiteral("  "));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();
    EXPECT_TRUE(dialog->isVisible());
    testkit::child<QPushButton>(dialog, "cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    // A write started by the dialog could arrive after it has closed; the pause gives it time to
    // show up in the counter.
    settle(50);
    EXPECT_EQ(scalar(database(), "SELECT total_changes()"), before);
    EXPECT_EQ(running->router().location(), Routes::subject(classId, math));
}

TEST_F(SubjectScreenTest, ExamRowsOpenTheirExamAndFollowWritesInPlace)
{
    SubjectScreen* screen = open(math);
    ASSERT_NE(screen, nullptr);
    QFrame* section = sections(screen)[0];
    // Kept in the order before the writes: rows[0] is "x", rows[1] is "1" and rows[2] is "2". The
    // indices below refer to this order even after the rows have moved.
    const QList<QPushButton*> rows = examRows(section);
    ASSERT_EQ(rows.size(), 3);
    rows[2]->setFocus();

    // New results and an exam moved before the others by its date: the same
    // rows, updated and reordered, the focus where it was.
    await(services().examRepository->setPoints(second, students[0], 20));
    await(services().examRepository->setAbsent(second, students[1], true));
    // The date goes from 01.09. to 01.12., which takes "x" from the first place to the last.
    await(services().examRepository->update(named, day(2024, 12, 1), QStringLiteral("x")));
    const QStringList expected {"08.10.2024 | 1 | 2 von 4 benotet | 2,5",
        "05.11.2024 | 2 | Punkte | 1 von 4 benotet | 1,0", "01.12.2024 | x | 0 von 4 benotet | –"};
    EXPECT_TRUE(waitUntil([&] { return rowTexts(section) == expected; })) << rowTexts(section).join("\n").toStdString();
    // Compares widgets, not texts: rows that were deleted and built again would show the same
    // lines but fail here, and would lose the focus checked next.
    EXPECT_EQ(examRows(section), (QList<QPushButton*> {rows[1], rows[2], rows[0]}));
    EXPECT_TRUE(rows[2]->hasFocus());
    EXPECT_EQ(sections(screen)[0], section);

    // The moved row still has to open its own exam, not the one that used to stand in its place.
    rows[2]->click();
    EXPECT_EQ(running->router().location(), Routes::exam(classId, second));
}

TEST_F(SubjectScreenTest, EnterOnAnExamRowOpensItsExam)
{
    SubjectScreen* screen = open(math);
    ASSERT_NE(screen, nullptr);
    const QList<QPushButton*> rows = examRows(sections(screen)[0]);
    ASSERT_EQ(rows.size(), 3);
    rows[1]->setFocus();
    // The focus has to have arrived before the key is sent. Outside a dialog a QPushButton reacts
    // to Space but by default not to Return, so the row has to provide this itself.
    ASSERT_TRUE(waitUntil([&] { return rows[1]->hasFocus(); }));
    QTest::keyClick(rows[1], Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return running->router().location() == Routes::exam(classId, first); }))
        << running->router().location().toStdString();
}

TEST_F(SubjectScreenTest, AnExamRowCutsALongNameAndGivesItWholeAsItsTip)
{
    // The phrase has 54 characters with its final blank; eight of them less the trimmed blank make
    // 431, too long for the row.
    const QString longName
        = QStringLiteral("Klassenarbeit über Brüche, Dezimalzahlen und Prozente ").repeated(8).trimmed();
    // The date stays the same, so the exam keeps its place as rows[0].
    await(services().examRepository->update(named, day(2024, 9, 1), longName));
    SubjectScreen* screen = open(math);
    ASSERT_NE(screen, nullptr);
    const QList<QPushButton*> rows = examRows(sections(screen)[0]);
    ASSERT_EQ(rows.size(), 3);

    // Whether a name is cut depends on the width the layout gives it, so the tip may come later
    // than the row. The short name in rows[1] fits and gets none.
    EXPECT_TRUE(waitUntil([&] { return rows[0]->toolTip() == longName; })) << rows[0]->toolTip().toStdString();
    EXPECT_TRUE(rows[1]->toolTip().isEmpty());
    // shownTexts gives the whole name even where the label cuts it.
    EXPECT_EQ(rowText(rows[0]), QStringLiteral("01.09.2024 | ") + longName + QStringLiteral(" | 0 von 4 benotet | –"));
}

} // namespace
} // namespace kladdora
