// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/avatar_seed.h"
#include "features/classes/class_screen.h"
#include "features/students/student_dialog.h"
#include "features/students/student_list.h"
#include "features/students/student_row.h"
#include "features/students/students_tab.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/elided_label.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// Compared in full with the question's text, so a change of wording in the dialog has to be made
// here as well.
const QString deleteDescription = QStringLiteral(
    "Alle Noten dieses Schülers werden gelöscht. Wenn der Schüler die Klasse verlassen hat, deaktiviere ihn "
    "stattdessen – dann bleiben seine Noten erhalten.");

// A generated seed has exactly twelve digits or lower-case letters. The fixture's "annaseed0001"
// fits the pattern too, so a test for a new seed must also compare with the old one; the helper's
// default "seed" does not fit.
bool isSeed(const QString& seed)
{
    return QRegularExpression(QStringLiteral("^[0-9a-z]{12}$")).match(seed).hasMatch();
}

// How the name link is drawn, read from its pixels: muted when its darkest
// ink is the muted colour rather than the text colour, underlined when a
// line of ink runs along more than half of it.
struct LinkLook {
    bool muted = false;
    bool underlined = false;
};

// Draws the link into an image of its own size and scans it row by row for the darkest gray and
// the longest unbroken stretch of ink. Reading pixels checks what the user sees, not which
// properties were set.
LinkLook lookOf(QWidget* link)
{
    // On the white of the card: the link leaves its background transparent.
    QImage image(link->size(), QImage::Format_RGB32);
    // A new QImage has undefined content, so without this the scan would read leftover memory.
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground keeps the widget's background from being painted
    // over the white.
    link->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int darkest = 255;
    int longestRun = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Starts anew in each row, so ink at the end of one row does not join ink at the start of
        // the next.
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            darkest = std::min(darkest, gray);
            // Anything lighter than 160 ends the stretch. Letters have gaps between them and give
            // short stretches; an underline gives one long one.
            run = gray < 160 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    // For a link 100 pixels wide the underline needs a stretch of at least 51. A darkest gray of
    // 64 or less counts as the text colour. An image without ink stays at 255 and would read as
    // muted, so "muted" means something only once the link is drawn.
    return {darkest > 0x40, longestRun > image.width() / 2};
}

// The real program on a class "7a" with one student, Anna Arndt, shown on
// the class screen's first tab.
class StudentsTabTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Anna's seed is a fixed value, so that the tests can tell whether an edit kept it or
        // replaced it.
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            anna = await(s.studentRepository->create(
                classId, {QStringLiteral("Anna"), QStringLiteral("Arndt"), QStringLiteral("annaseed0001"), {}}));
        });
        // Several tests read the notices on screen, or check that there are none, so a notice must
        // not vanish during the waits before that.
        ToastHost::forWidget(app())->setLifetime(600000);
        // hasFocus() is true only in the active window, and some tests check that focus survives
        // an update.
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }

    // Opens the class and waits until the students tab shows `rows` rows.
    StudentList* open(qsizetype rows = 1)
    {
        running->router().go(Routes::schoolClass(classId));
        StudentList* found = nullptr;
        // The tab and the list may appear later than the page, so both are searched for on each
        // poll. The outcome of the wait is not returned: after a timeout the caller gets the list
        // last found, perhaps with another number of rows, or null.
        waitUntil([&] {
            auto* tab = running->page()->findChild<StudentsTab*>(QStringLiteral("studentsTab"));
            found = tab ? tab->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
            return found && found->rows().size() == rows;
        });
        return found;
    }
    // For a list that is already open. Gives false when the number is not reached in time, so
    // callers assert on it before they access rows.
    bool showsRows(StudentList* list, qsizetype rows) const
    {
        return waitUntil([&] { return list->rows().size() == rows; });
    }
    static QString count(StudentList* list) { return child<QLabel>(list, "studentCount")->text(); }
    // Reads the full text because an elided label may paint a shortened one, depending on its
    // width.
    static QString name(StudentRow* row) { return child<ElidedLabel>(row, "studentName")->fullText(); }
    static QPushButton* button(QWidget* parent, const char* name) { return child<QPushButton>(parent, name); }

    // Adds the student past the user interface, so an open list has to pick up the change by
    // itself. The last field, the picture, stays empty.
    std::int64_t addStudent(const QString& first, const QString& last, const QString& seed = QStringLiteral("seed"))
    {
        return await(services().studentRepository->create(classId, {first, last, seed, {}}));
    }
    // Reads the student from the table itself, so a test can compare what was saved with what the
    // row shows.
    Student stored(std::int64_t studentId) const
    {
        // The id is captured by value, so the query does not depend on this function's variables.
        // Student::columns and Student::read() belong together: the columns have to come in the
        // order read() expects.
        return await(services().database->run([=](SqlContext& ctx) {
            Statement st = ctx.prepare(std::string("SELECT ") + Student::columns + " FROM students WHERE id = ?1");
            st.bind(1, studentId);
            // No row means the id is wrong or the student is gone. Throwing ends the test there
            // instead of comparing an empty student.
            if (!st.step())
                throw std::runtime_error("no such student");
            return Student::read(st);
        }));
    }
    // Counts the students of all classes, active or not.
    std::int64_t studentCount() const { return testkit::scalar(*services().database, "SELECT count(*) FROM students"); }

    // The student dialog, once it is shown.
    StudentDialog* studentDialog() const { return testkit::shownDialog<StudentDialog>(app(), "studentDialog"); }

    // Writes a one-coloured picture of 80 by 60 pixels into the running program's directory and
    // gives its path, ready to be the answer of a file dialog. The ending of `name` decides the
    // image format.
    QString photo(const QString& name, const QColor& color) const
    {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(color);
        const QString path = running->dir.file(name);
        if (!image.save(path))
            throw std::runtime_error("cannot write the test picture");
        return path;
    }

    std::optional<testkit::RunningApp> running;
    // Declared after `running` and therefore destroyed before it.
    testkit::FileDialogsScope dialogs;
    std::int64_t classId = 0, anna = 0;
};

TEST_F(StudentsTabTest, OneStudentDeactivatedAndBack)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count(list), QStringLiteral("1 Schüler"));
    EXPECT_FALSE(child<QLabel>(list, "studentsEmpty")->isVisible());
    // The same row is used through the whole test; the comparison of pointers further down proves
    // that the list kept it.
    StudentRow* row = list->rows().first();
    EXPECT_EQ(name(row), QStringLiteral("Arndt, Anna"));
    EXPECT_EQ(row->shownTexts(), QStringList {QStringLiteral("Arndt, Anna")});
    auto* link = child<ElidedLabel>(row, "studentName");
    // Waits until the link is really drawn. The underline needs ink, so the check for "not muted"
    // after it does not judge an empty image.
    ASSERT_TRUE(waitUntil([&] { return link->isVisible() && lookOf(link).underlined; }));
    EXPECT_FALSE(lookOf(link).muted);
    EXPECT_FALSE(row->avatar().isInactive());
    EXPECT_EQ(row->avatar().diameter(), 36);
    EXPECT_EQ(button(row, "activeButton")->text(), QStringLiteral("Deaktivieren"));
    // Each row's buttons say whom they belong to; the row itself is named
    // after the student.
    EXPECT_EQ(button(row, "editStudentButton")->accessibleName(), QStringLiteral("Anna Arndt bearbeiten"));
    EXPECT_EQ(button(row, "deleteStudentButton")->toolTip(), QStringLiteral("Anna Arndt löschen"));
    // Qt owns this interface, so it is not deleted here. It reads the row when asked, which is why
    // the description can be checked again after the change.
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Arndt, Anna"));
    EXPECT_EQ(card->text(QAccessible::Description), QString());
    EXPECT_EQ(button(list, "addStudentButton")->text(), QStringLiteral("Schüler hinzufügen"));

    // Deactivating keeps the student and the count; the row changes in place.
    button(row, "activeButton")->setFocus();
    button(row, "activeButton")->click();
    // The caption changes only when the update has reached the row, so the database can be read
    // right after this.
    ASSERT_TRUE(waitUntil([&] { return button(row, "activeButton")->text() == QStringLiteral("Reaktivieren"); }));
    EXPECT_FALSE(stored(anna).active);
    EXPECT_TRUE(stored(anna).deactivatedAt.has_value());
    EXPECT_EQ(list->rows().first(), row);
    EXPECT_TRUE(button(row, "activeButton")->hasFocus());
    EXPECT_EQ(count(list), QStringLiteral("1 Schüler"));
    EXPECT_EQ(row->shownTexts(), (QStringList {QStringLiteral("Arndt, Anna"), QStringLiteral("Inaktiv")}));
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("Inaktiv"));
    EXPECT_TRUE(row->avatar().isInactive());
    EXPECT_TRUE(waitUntil([&] { return lookOf(link).muted; }));
    EXPECT_FALSE(lookOf(link).underlined);

    button(row, "activeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return button(row, "activeButton")->text() == QStringLiteral("Deaktivieren"); }));
    EXPECT_TRUE(stored(anna).active);
    // Reactivating clears the time as well, so no trace of the earlier deactivation stays with the
    // student.
    EXPECT_EQ(stored(anna).deactivatedAt, std::nullopt);
    EXPECT_EQ(row->shownTexts(), QStringList {QStringLiteral("Arndt, Anna")});
    EXPECT_FALSE(row->avatar().isInactive());
    // No notice for either.
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
}

TEST_F(StudentsTabTest, CountsAndOrderFollowTheStudents)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    // Remembered to show below that adding students leaves existing rows alone.
    StudentRow* annaRow = list->rows().first();
    const auto ben = addStudent(QStringLiteral("Ben"), QStringLiteral("Bode"));
    addStudent(QStringLiteral("Cem"), QStringLiteral("Cakir"));
    ASSERT_TRUE(showsRows(list, 3));
    EXPECT_EQ(count(list), QStringLiteral("3 Schüler"));
    QStringList names;
    for (StudentRow* row : list->rows())
        names << name(row);
    // Sorted by last name. The new students were added in that order too; the rename below is what
    // proves the sorting.
    EXPECT_EQ(names, (QStringList {"Arndt, Anna", "Bode, Ben", "Cakir, Cem"}));
    EXPECT_EQ(list->rows().first(), annaRow);

    // A rename moves the row without making it anew; the focus stays on it.
    StudentRow* benRow = list->rows()[1];
    button(benRow, "editStudentButton")->setFocus();
    // From "Bode" to "Zander" Ben moves behind Cakir, from the second place to the last.
    await(services().studentRepository->update(ben, {QStringLiteral("Ben"), QStringLiteral("Zander"), "seed", {}}));
    ASSERT_TRUE(waitUntil([&] { return list->rows().last() == benRow; }));
    EXPECT_EQ(name(benRow), QStringLiteral("Zander, Ben"));
    EXPECT_TRUE(button(benRow, "editStudentButton")->hasFocus());
    // The layout places the moved row on its next pass.
    EXPECT_TRUE(
        waitUntil([&] { return list->rows()[1]->mapTo(list, QPoint()).y() < benRow->mapTo(list, QPoint()).y(); }));

    // Deactivated students count as well.
    await(services().studentRepository->setActive(ben, false));
    // Waits on the row's own student, since the count is meant to stay the same and could not show
    // when the update has arrived.
    EXPECT_TRUE(waitUntil([&] { return !benRow->student().active; }));
    EXPECT_EQ(count(list), QStringLiteral("3 Schüler"));
}

TEST_F(StudentsTabTest, DeletingAsksFirst)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    button(list->rows().first(), "deleteStudentButton")->click();
    auto* question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Anna Arndt löschen?"));
    EXPECT_EQ(child<QLabel>(question, "confirmDescription")->text(), deleteDescription);
    EXPECT_EQ(button(question, "confirmButton")->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(button(question, "confirmButton")->property("kind").toString(), QStringLiteral("destructive"));
    // Cancel is the default button, so pressing Enter without looking deletes nothing.
    EXPECT_TRUE(button(question, "cancelButton")->isDefault());

    button(question, "cancelButton")->click();
    // Nothing is expected to change, so there is no condition to wait for. Letting pending work
    // finish first gives a wrong deletion the chance to show up in the count.
    settle();
    EXPECT_EQ(studentCount(), 1);

    button(list->rows().first(), "deleteStudentButton")->click();
    // Each click opens a question of its own, so the pointer to the cancelled one must not be used
    // again.
    question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    button(question, "confirmButton")->click();
    ASSERT_TRUE(showsRows(list, 0));
    EXPECT_EQ(studentCount(), 0);
    EXPECT_EQ(count(list), QStringLiteral("0 Schüler"));
    EXPECT_TRUE(child<QLabel>(list, "studentsEmpty")->isVisible());
    EXPECT_EQ(child<QLabel>(list, "studentsEmpty")->text(), QStringLiteral("Noch keine Schüler in dieser Klasse."));
    // The header stays at the top with the notice right below it.
    auto* header = child<QWidget>(list, "studentListHeader");
    auto* empty = child<QLabel>(list, "studentsEmpty");
    // Positions are measured in the list's coordinates. With a header 50 pixels high the notice
    // has to start above 90; a layout that spread the two over the free height would fail. Both
    // positions are printed on failure.
    EXPECT_TRUE(waitUntil([&] {
        return header->mapTo(list, QPoint()).y() == 0 && empty->mapTo(list, QPoint()).y() < header->height() + 40;
    })) << header->mapTo(list, QPoint()).y()
        << " " << empty->mapTo(list, QPoint()).y();
    // The only notice is the one that offers to take the deletion back.
    EXPECT_TRUE(
        waitUntil([&] { return testkit::toastTexts(app()) == QStringList {QStringLiteral("Anna Arndt gelöscht")}; }));
}

TEST_F(StudentsTabTest, TheNameLeadsToTheStudentsPage)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    auto* link = child<ElidedLabel>(list->rows().first(), "studentName");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    // Checked without waiting, so the click has to change the location at once.
    EXPECT_EQ(running->router().location(), Routes::student(classId, anna));

    // From the keyboard as well.
    StudentList* again = open();
    ASSERT_NE(again, nullptr);
    link = child<ElidedLabel>(again->rows().first(), "studentName");
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(running->router().location(), Routes::student(classId, anna));
}

TEST_F(StudentsTabTest, AddingThroughTheDialog)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    button(list, "addStudentButton")->click();
    StudentDialog* dialog = studentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Schüler hinzufügen"));
    // The spaces around the name are deliberate: the stored name is expected without them, while
    // those inside "van der Berg" have to stay.
    child<QLineEdit>(dialog, "firstNameInput")->setText(QStringLiteral(" Jan "));
    child<QLineEdit>(dialog, "lastNameInput")->setText(QStringLiteral("van der Berg"));
    button(dialog, "confirmButton")->click();

    ASSERT_TRUE(showsRows(list, 2));
    // A copy, so the checks see one state of the student even if the row is updated. "van der
    // Berg" sorts after "Arndt", which makes it the last row.
    const Student jan = list->rows().last()->student();
    EXPECT_EQ(jan.firstName, QStringLiteral("Jan"));
    EXPECT_EQ(jan.lastName, QStringLiteral("van der Berg"));
    EXPECT_EQ(jan.picture, std::nullopt);
    // No picture was chosen, so the dialog has to supply a seed for the avatar.
    EXPECT_TRUE(isSeed(jan.avatarSeed));
    EXPECT_TRUE(jan.active);
    EXPECT_EQ(count(list), QStringLiteral("2 Schüler"));
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
}

TEST_F(StudentsTabTest, APictureIsChosenSavedAndRemovedAgain)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    StudentRow* row = list->rows().first();

    button(row, "editStudentButton")->click();
    StudentDialog* dialog = studentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Schüler bearbeiten"));
    // The answer has to be ready before the click, because the click is what asks for a file.
    dialogs->answer(photo(QStringLiteral("anna.jpg"), QColor(30, 120, 200)));
    button(dialog, "choosePictureButton")->click();
    // The picture is processed in the background. Confirming has to wait until the dialog is no
    // longer busy and offers to remove the picture, the sign that it was accepted.
    ASSERT_TRUE(waitUntil([&] { return button(dialog, "removePictureButton")->isVisible() && !dialog->isBusy(); }));
    button(dialog, "confirmButton")->click();

    ASSERT_TRUE(waitUntil([&] { return row->student().picture.has_value(); }));
    const Student withPicture = stored(anna);
    // Guards the dereference in the next line.
    ASSERT_TRUE(withPicture.picture);
    // The student only refers to the picture; the file lies in the picture store, so both have to
    // be checked.
    EXPECT_TRUE(QFile::exists(running->state().data().pictureStore().file(*withPicture.picture)));
    // The seed outlives the picture, so that removing the picture brings back the same avatar as
    // before.
    EXPECT_EQ(withPicture.avatarSeed, QStringLiteral("annaseed0001"));
    EXPECT_TRUE(row->avatar().showsPicture());

    // Removed again: no picture stored, the avatar comes from the seed.
    button(row, "editStudentButton")->click();
    dialog = studentDialog();
    ASSERT_NE(dialog, nullptr);
    button(dialog, "removePictureButton")->click();
    button(dialog, "confirmButton")->click();
    // Waits on the row, which shows that the removal was saved and has come back to the list.
    ASSERT_TRUE(waitUntil([&] { return !row->student().picture.has_value(); }));
    EXPECT_EQ(stored(anna).picture, std::nullopt);
    EXPECT_EQ(stored(anna).avatarSeed, QStringLiteral("annaseed0001"));
    EXPECT_FALSE(row->avatar().showsPicture());
}

TEST_F(StudentsTabTest, SeedsAreStoredWhenSaved)
{
    // "Neuer Avatar" stores the new seed.
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    button(list->rows().first(), "editStudentButton")->click();
    StudentDialog* dialog = studentDialog();
    ASSERT_NE(dialog, nullptr);
    button(dialog, "newAvatarButton")->click();
    button(dialog, "confirmButton")->click();
    // Polls the database, since the new seed changes no text in the row that could be waited for.
    ASSERT_TRUE(waitUntil([&] { return stored(anna).avatarSeed != QStringLiteral("annaseed0001"); }));
    EXPECT_TRUE(isSeed(stored(anna).avatarSeed));

    // A student stored without a seed gets one the first time the dialog
    // is saved.
    const auto noSeed = addStudent(QStringLiteral("Ben"), QStringLiteral("Bode"), QString());
    // "Bode" comes after "Arndt", so the new student is the last row.
    ASSERT_TRUE(showsRows(list, 2));
    button(list->rows().last(), "editStudentButton")->click();
    dialog = studentDialog();
    ASSERT_NE(dialog, nullptr);
    // Confirmed without any input: saving alone has to fill in the missing seed and, as the last
    // check shows, leave the name as it was.
    button(dialog, "confirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !stored(noSeed).avatarSeed.isEmpty(); }));
    EXPECT_TRUE(isSeed(stored(noSeed).avatarSeed));
    EXPECT_EQ(stored(noSeed).firstName, QStringLiteral("Ben"));
}

TEST_F(StudentsTabTest, AFailedWriteSaysSoAndChangesNothing)
{
    StudentList* list = open();
    ASSERT_NE(list, nullptr);
    StudentRow* row = list->rows().first();
    // Makes each update of the table fail from here on. Reading still works, and Anna was created
    // before.
    testkit::injectFault(*services().database, "BEFORE UPDATE ON students");
    button(row, "activeButton")->click();
    // The notice is the sign that the write has come back as failed. Checking the row earlier
    // would prove nothing, as it would not have changed yet.
    ASSERT_TRUE(waitUntil([&] { return !testkit::toastTexts(app()).isEmpty(); }));
    EXPECT_EQ(testkit::toastTexts(app()).first(),
        QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen."));
    testkit::clearFault(*services().database);
    // Neither the table nor the button may show a half-finished change: Anna is still active and
    // can still be deactivated.
    EXPECT_TRUE(stored(anna).active);
    EXPECT_EQ(button(row, "activeButton")->text(), QStringLiteral("Deaktivieren"));
}

TEST_F(StudentsTabTest, AnotherClassShowsItsOwnStudents)
{
    const auto other = await(services().classRepository->create(QStringLiteral("8b"), 2024));
    running->router().go(Routes::schoolClass(other));
    // The page of the class shown before goes now, not later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StudentList* list = nullptr;
    // open() cannot be used here because it goes to the fixture's class. Waiting for "0 Schüler"
    // tells the two classes apart, since Anna is in "7a" and would make the count 1.
    ASSERT_TRUE(waitUntil([&] {
        auto* tab = running->page()->findChild<StudentsTab*>(QStringLiteral("studentsTab"));
        list = tab ? tab->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
        return list && child<QLabel>(list, "studentCount")->text() == QStringLiteral("0 Schüler");
    }));
    EXPECT_TRUE(child<QLabel>(list, "studentsEmpty")->isVisible());
}

} // namespace
} // namespace kladdora
