// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/picture_store.h"
#include "features/students/student_dialog.h"
#include "testkit/await.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/find_child.h"
#include "testkit/qstring_printer.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/student_avatar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The same message is expected whether one name or both are missing.
const QString namesRequired = QStringLiteral("Bitte Vor- und Nachnamen eingeben.");
const QString pictureUnreadable = QStringLiteral("Das Bild konnte nicht gelesen werden.");

// Tests only the form of a seed: exactly twelve lowercase letters or digits. New seeds differ from
// run to run, so their value cannot be compared.
bool isSeed(const QString& seed)
{
    return QRegularExpression(QStringLiteral("^[0-9a-z]{12}$")).match(seed).hasMatch();
}

// The student dialog over a window, with a real picture store in a
// temporary directory and file dialogs that answer what the test queues.
class StudentDialogTest : public testing::Test {
protected:
    // The window is made active so that the dialog's inputs can take keyboard focus, which the
    // focus and Enter checks rely on.
    void SetUp() override
    {
        window = testkit::makeWindow();
        QApplication::setActiveWindow(window.get());
    }

    // Without a student the dialog is for a new one, otherwise it edits the one given. The pending
    // answer is kept in `answer`, where result() picks it up. The returned pointer can be null and
    // is asserted on by the tests.
    StudentDialog* open(const std::optional<Student>& student = std::nullopt)
    {
        answer = askStudent(window.get(), store, student);
        return testkit::shownDialog<StudentDialog>(window.get(), "studentDialog");
    }

    // A small real picture file, as a teacher's photo folder holds them.
    QString photo(const QString& name, const QColor& color) const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.file(name);
        // QImage picks the file format from the name's suffix, so a name ending in ".jpg" yields a
        // JPEG and one ending in ".png" a PNG.
        if (!image.save(path))
            throw std::runtime_error("cannot write the test picture");
        return path;
    }
    // Gives an empty list when the directory does not exist, so it can also be called when nothing
    // has been imported.
    QStringList storedPictures() const { return QDir(store.directory()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    // Only the seed and the picture vary between tests. The picture is just a name and need not
    // exist in the store, as "photo.jpg" shows in the editing test.
    static Student student(const QString& seed, const std::optional<QString>& picture)
    {
        Student s;
        s.id = 7;
        s.classId = 1;
        s.firstName = QStringLiteral("Anna");
        s.lastName = QStringLiteral("Arndt");
        s.avatarSeed = seed;
        s.picture = picture;
        return s;
    }

    static QLineEdit* input(StudentDialog* dialog, const char* name) { return testkit::child<QLineEdit>(dialog, name); }
    static QPushButton* button(StudentDialog* dialog, const char* name)
    {
        return testkit::child<QPushButton>(dialog, name);
    }
    static QLabel* error(StudentDialog* dialog) { return testkit::child<QLabel>(dialog, "studentError"); }
    static StudentAvatar* preview(StudentDialog* dialog)
    {
        return testkit::child<StudentAvatar>(dialog, "studentAvatarPreview");
    }

    // Chooses `path` through "Bild wählen" and waits until the import has
    // answered: the dialog was busy and is no more.
    void choose(StudentDialog* dialog, const QString& path)
    {
        // The spy has to be set up before the click, or the first change to busy would be missed.
        // It is new on each call, so the count starts at zero when a test chooses several pictures
        // in a row.
        QSignalSpy busy(dialog, &StudentDialog::busyChanged);
        dialogs->answer(path);
        button(dialog, "choosePictureButton")->click();
        // Two signals make one import: busy on, then busy off. The assertion also protects the
        // indexing below, but on failure it leaves only this helper and not the test.
        ASSERT_TRUE(waitUntil([&] { return busy.size() == 2; }));
        EXPECT_EQ(busy[0][0].toBool(), true);
        EXPECT_EQ(busy[1][0].toBool(), false);
    }

    // Waits for the dialog's answer, so it is only of use once the dialog has been confirmed or
    // cancelled. An empty optional stands for cancelling.
    std::optional<StudentFormResult> result() { return await(answer); }

    // The order of the members matters. The store takes its path from `dir`, so `dir` comes first.
    // On teardown the window goes before the file dialogs, the store and the directory, which the
    // dialog inside it may use.
    TempDir dir;
    PictureStore store {dir.file(QStringLiteral("pictures"))};
    testkit::FileDialogsScope dialogs;
    std::unique_ptr<QWidget> window;
    QFuture<std::optional<StudentFormResult>> answer;
};

TEST_F(StudentDialogTest, NewStudentNeedsBothNames)
{
    StudentDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Schüler hinzufügen"));
    EXPECT_EQ(button(dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(button(dialog, "confirmButton")->text(), QStringLiteral("Anlegen"));
    EXPECT_LE(dialog->width(), 460);
    EXPECT_TRUE(waitUntil([&] { return input(dialog, "firstNameInput")->hasFocus(); }));
    EXPECT_EQ(input(dialog, "firstNameInput")->accessibleName(), QStringLiteral("Vorname"));
    EXPECT_EQ(input(dialog, "lastNameInput")->accessibleName(), QStringLiteral("Nachname"));
    EXPECT_TRUE(button(dialog, "newAvatarButton")->isVisible());
    EXPECT_FALSE(button(dialog, "removePictureButton")->isVisible());
    EXPECT_FALSE(error(dialog)->isVisible());
    EXPECT_FALSE(preview(dialog)->isInactive());

    // Blank or half-filled forms stay open with the message.
    const struct {
        const char* first;
        const char* last;
    } incomplete[] = {{"", ""}, {"  ", "Arndt"}, {"Anna", " \t"}};
    // Whitespace counts as missing: "  " and " \t" are refused just like an empty string, also
    // when the other name is filled in.
    for (const auto& names : incomplete) {
        input(dialog, "firstNameInput")->setText(QString::fromUtf8(names.first));
        input(dialog, "lastNameInput")->setText(QString::fromUtf8(names.last));
        button(dialog, "confirmButton")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(error(dialog)->isVisible());
        EXPECT_EQ(error(dialog)->text(), namesRequired);
    }
    // None of the three refused attempts has delivered an answer, so the same dialog can go on to
    // be filled in properly.
    EXPECT_FALSE(answer.isFinished());

    // Enter in the last name confirms, with both names trimmed.
    input(dialog, "firstNameInput")->setText(QStringLiteral("  Anna-Lena "));
    // Only the outer spaces go. Those inside "van der Berg" have to stay.
    input(dialog, "lastNameInput")->setText(QStringLiteral(" van der Berg  "));
    input(dialog, "lastNameInput")->setFocus();
    QTest::keyClick(input(dialog, "lastNameInput"), Qt::Key_Return);
    const auto form = result();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->firstName, QStringLiteral("Anna-Lena"));
    EXPECT_EQ(form->lastName, QStringLiteral("van der Berg"));
    EXPECT_EQ(form->picture, std::nullopt);
    // A new student gets a seed even though the avatar button was never pressed.
    EXPECT_TRUE(isSeed(form->avatarSeed)) << form->avatarSeed.toStdString();
}

TEST_F(StudentDialogTest, EditingStartsFromTheStudent)
{
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), QStringLiteral("photo.jpg")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Schüler bearbeiten"));
    EXPECT_EQ(button(dialog, "confirmButton")->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(input(dialog, "firstNameInput")->text(), QStringLiteral("Anna"));
    EXPECT_EQ(input(dialog, "lastNameInput")->text(), QStringLiteral("Arndt"));
    // With a picture there is no new avatar to draw, only the picture to remove.
    EXPECT_FALSE(button(dialog, "newAvatarButton")->isVisible());
    EXPECT_TRUE(button(dialog, "removePictureButton")->isVisible());

    button(dialog, "confirmButton")->click();
    // The untouched form gives back what it was opened with. The seed is returned although a
    // picture is set, so it is there to fall back on if the picture is removed later.
    EXPECT_EQ(result(),
        (StudentFormResult {QStringLiteral("Anna"), QStringLiteral("Arndt"), QStringLiteral("photo.jpg"),
            QStringLiteral("abcdefghijkl")}));
}

TEST_F(StudentDialogTest, CancellingAnswersNothing)
{
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), std::nullopt));
    ASSERT_NE(dialog, nullptr);
    input(dialog, "firstNameInput")->setText(QStringLiteral("Berta"));
    button(dialog, "cancelButton")->click();
    // The changed first name is lost: cancelling gives no result at all, not the original student.
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(StudentDialogTest, RemovingThePictureFallsBackToTheSeed)
{
    QFile file(photo(QStringLiteral("anna.png"), Qt::darkCyan));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The picture is imported for real, because the preview can only show a file the store holds.
    // The returned name is what a student record refers to.
    const QString stored = await(store.import(file.readAll()));

    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), stored));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(preview(dialog)->showsPicture());
    button(dialog, "removePictureButton")->click();
    EXPECT_FALSE(preview(dialog)->showsPicture());
    EXPECT_TRUE(button(dialog, "newAvatarButton")->isVisible());
    EXPECT_FALSE(button(dialog, "removePictureButton")->isVisible());

    button(dialog, "confirmButton")->click();
    const auto form = result();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->picture, std::nullopt);
    // The seed is the one the student came with. Removing a picture does not draw a new one.
    EXPECT_EQ(form->avatarSeed, QStringLiteral("abcdefghijkl"));
}

TEST_F(StudentDialogTest, NewAvatarDrawsAnotherSeed)
{
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), std::nullopt));
    ASSERT_NE(dialog, nullptr);
    button(dialog, "newAvatarButton")->click();
    // Pressed twice, so a button that merely switched between the old seed and one other would
    // fail the comparison below.
    button(dialog, "newAvatarButton")->click();
    button(dialog, "confirmButton")->click();
    const auto form = result();
    ASSERT_TRUE(form);
    EXPECT_NE(form->avatarSeed, QStringLiteral("abcdefghijkl"));
    EXPECT_TRUE(isSeed(form->avatarSeed));
}

TEST_F(StudentDialogTest, AStudentWithoutSeedGetsOne)
{
    // An empty seed is replaced as part of opening and confirming, with no other input.
    StudentDialog* dialog = open(student(QString(), std::nullopt));
    ASSERT_NE(dialog, nullptr);
    button(dialog, "confirmButton")->click();
    const auto form = result();
    ASSERT_TRUE(form);
    EXPECT_TRUE(isSeed(form->avatarSeed)) << form->avatarSeed.toStdString();
}

TEST_F(StudentDialogTest, AChosenPictureIsImportedAndShown)
{
    StudentDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    input(dialog, "firstNameInput")->setText(QStringLiteral("Anna"));
    input(dialog, "lastNameInput")->setText(QStringLiteral("Arndt"));

    choose(dialog, photo(QStringLiteral("Anna am Strand.png"), QColor(200, 30, 30)));
    ASSERT_EQ(dialogs->requests().size(), 1);
    const auto& request = dialogs->requests().first();
    // A dialog for opening is asked for, not one for saving, and its parent below is the student
    // dialog and not the window behind it.
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("Bild wählen"));
    EXPECT_EQ(request.filterName, QStringLiteral("Bilder"));
    EXPECT_EQ(request.patterns, (QStringList {"*.png", "*.jpg", "*.jpeg"}));
    EXPECT_EQ(request.parent, dialog);

    // Stored in the picture store, shown, and the buttons follow.
    ASSERT_EQ(storedPictures().size(), 1);
    EXPECT_TRUE(preview(dialog)->showsPicture());
    EXPECT_FALSE(button(dialog, "newAvatarButton")->isVisible());
    EXPECT_TRUE(button(dialog, "removePictureButton")->isVisible());
    EXPECT_FALSE(error(dialog)->isVisible());
    EXPECT_TRUE(button(dialog, "confirmButton")->isEnabled());

    button(dialog, "confirmButton")->click();
    const auto form = result();
    ASSERT_TRUE(form);
    // The form carries the name the store gave the file, not the path the teacher chose.
    EXPECT_EQ(form->picture, std::optional(storedPictures().first()));
}

TEST_F(StudentDialogTest, AnUnreadablePictureChangesNothing)
{
    // A photo already chosen stays when the next file fails.
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), std::nullopt));
    ASSERT_NE(dialog, nullptr);
    choose(dialog, photo(QStringLiteral("first.jpg"), Qt::darkGreen));
    ASSERT_EQ(storedPictures().size(), 1);
    const QString first = storedPictures().first();

    QFile text(dir.file(QStringLiteral("no picture.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name ends in ".png" but the content is plain text, so the suffix alone must not be
    // enough.
    text.write("Das ist kein Bild.");
    // Closing writes out the buffered text before the dialog opens the file.
    text.close();
    // Far too large to be a photo: refused by its size, never read (the
    // file is sparse, it takes no room).
    QFile huge(dir.file(QStringLiteral("huge.jpg")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 60,000,000 bytes exceed 50 MB whichever way it is counted, since 50 times 1,048,576 is
    // 52,428,800.
    ASSERT_TRUE(huge.resize(60 * 1000 * 1000));
    huge.close();
    const QString noFile = QStringLiteral("Das ist keine Bilddatei.");
    // Each path goes through the same dialog in turn, so a failure also has to leave it usable for
    // the next one.
    const struct {
        QString path;
        QString message;
    } unreadable[] = {
        {text.fileName(), pictureUnreadable},
        {dir.file(QStringLiteral("missing.png")), pictureUnreadable},
        {dir.path(), noFile}, // a directory
#ifdef Q_OS_UNIX
        {QStringLiteral("/dev/zero"), noFile}, // delivers without end
#endif
        {huge.fileName(), QStringLiteral("Das Bild ist zu groß (höchstens 50 MB).")},
    };
    for (const auto& [path, message] : unreadable) {
        SCOPED_TRACE(path.toStdString());
        choose(dialog, path);
        EXPECT_TRUE(error(dialog)->isVisible());
        EXPECT_EQ(error(dialog)->text(), message);
        // Comparing the whole list shows two things: the first picture is still there, and the
        // failed import left no file behind.
        EXPECT_EQ(storedPictures(), QStringList {first});
        EXPECT_TRUE(preview(dialog)->showsPicture());
        EXPECT_TRUE(button(dialog, "confirmButton")->isEnabled());
    }

    // A good picture afterwards clears the message.
    choose(dialog, photo(QStringLiteral("second.png"), Qt::darkBlue));
    EXPECT_FALSE(error(dialog)->isVisible());
    button(dialog, "confirmButton")->click();
    const auto form = result();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->picture);
    // The second picture is stored under a name of its own and does not overwrite the first.
    EXPECT_NE(*form->picture, first);
    EXPECT_TRUE(storedPictures().contains(*form->picture));
}

TEST_F(StudentDialogTest, WhileImportingTheFormCannotBeConfirmed)
{
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), std::nullopt));
    ASSERT_NE(dialog, nullptr);

    // The moment the import starts, the form cannot be confirmed, neither
    // by the button nor by Enter.
    bool started = false, confirmable = true, choosable = true, closed = true;
    // The lambda runs inside the signal, before the import can report its end. Its flags start
    // with the values that fail the checks below, so a lambda that never ran could not pass
    // unnoticed.
    QObject::connect(dialog, &StudentDialog::busyChanged, dialog, [&](bool busy) {
        // Ignores the signal that ends the import, and any later start, so the flags describe the
        // first start only.
        if (!busy || started)
            return;
        started = true;
        confirmable = button(dialog, "confirmButton")->isEnabled();
        choosable = button(dialog, "choosePictureButton")->isEnabled();
        input(dialog, "lastNameInput")->setFocus();
        // Enter and a direct submit() are both tried, because disabling the button alone would
        // stop neither.
        QTest::keyClick(input(dialog, "lastNameInput"), Qt::Key_Return);
        dialog->submit();
        closed = !dialog->isVisible();
    });
    // Returns only after the import has ended, so the checks that follow see the flags from its
    // start and the dialog from its end.
    choose(dialog, photo(QStringLiteral("anna.png"), Qt::darkRed));
    EXPECT_TRUE(started);
    EXPECT_FALSE(confirmable);
    EXPECT_FALSE(choosable);
    EXPECT_FALSE(closed);
    // The attempts made during the import were dropped and not kept for later, so the form still
    // waits to be confirmed.
    EXPECT_FALSE(answer.isFinished());
    EXPECT_TRUE(button(dialog, "confirmButton")->isEnabled());
    EXPECT_TRUE(button(dialog, "choosePictureButton")->isEnabled());
    EXPECT_TRUE(preview(dialog)->showsPicture());
}

TEST_F(StudentDialogTest, ACancelledFileDialogChangesNothing)
{
    StudentDialog* dialog = open(student(QStringLiteral("abcdefghijkl"), std::nullopt));
    ASSERT_NE(dialog, nullptr);
    // An empty answer stands for a file dialog that was cancelled.
    dialogs->answer(std::nullopt);
    // Clicked directly, because choose() waits for an import to start and finish.
    button(dialog, "choosePictureButton")->click();
    ASSERT_EQ(dialogs->requests().size(), 1);
    // Lets the queued answer reach the dialog first, so that the checks below do not pass merely
    // because it has not arrived yet.
    settle();
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_FALSE(error(dialog)->isVisible());
    EXPECT_TRUE(storedPictures().isEmpty());
    EXPECT_TRUE(button(dialog, "newAvatarButton")->isVisible());
}

TEST_F(StudentDialogTest, WithoutFileDialogsTheDialogSaysSo)
{
    // Removed before the dialog opens, so the dialog has to cope without file dialogs from the
    // start.
    setFileDialogs(nullptr);
    StudentDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    button(dialog, "choosePictureButton")->click();
    // The message is there as soon as the click returns, without waiting and without the dialog
    // becoming busy.
    EXPECT_TRUE(error(dialog)->isVisible());
    EXPECT_EQ(error(dialog)->text(), fileDialogsUnavailableText());
    EXPECT_FALSE(dialog->isBusy());
}

} // namespace
} // namespace kladdora
