// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/class_list_dialog.h"
#include "features/students/student_list.h"
#include "features/students/students_tab.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// The real program on a class "7a" with one student, Anna Arndt; the class
// list dialog opened from its students tab.
class ClassListDialogTest : public testing::Test {
protected:
    // Seeds the database through the callback, then navigates to the class and waits for its
    // student list. The wait's result is not asserted here, so a test has to check `list` against
    // null before it uses it.
    void SetUp() override
    {
        // The class has to exist before the route below can be built from its id. The callback
        // captures `this` because it leaves that id in the fixture for stored() as well.
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            await(s.studentRepository->create(
                classId, {QStringLiteral("Anna"), QStringLiteral("Arndt"), QStringLiteral("annaseed0001"), {}}));
        });
        // The long lifetime keeps a toast on screen until a test gets round to reading it with
        // toastTexts().
        ToastHost::forWidget(app())->setLifetime(600000);
        QApplication::setActiveWindow(app());
        running->router().go(Routes::schoolClass(classId));
        // The page and its list are looked up afresh on every poll, because navigation may not
        // have built them yet. The single row waited for is Anna, so the list is already filled
        // when a test starts.
        waitUntil([&] {
            auto* tab = running->page()->findChild<StudentsTab*>(QStringLiteral("studentsTab"));
            list = tab ? tab->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
            return list && list->rows().size() == 1;
        });
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }

    // The import button belongs to the student list, so `list` must not be null. The result can be
    // null if no dialog appears, which the tests assert on before going further.
    ClassListDialog* openDialog()
    {
        child<QPushButton>(list, "importListButton")->click();
        return testkit::shownDialog<ClassListDialog>(app(), "classListDialog");
    }
    static QPlainTextEdit* text(ClassListDialog* dialog) { return child<QPlainTextEdit>(dialog, "classListText"); }
    static QPushButton* confirmButton(ClassListDialog* dialog) { return child<QPushButton>(dialog, "confirmButton"); }
    static QString summary(ClassListDialog* dialog) { return child<QLabel>(dialog, "classListSummary")->text(); }
    // Puts the text in as a paste does and waits until the dialog has read
    // it (it reads once typing pauses).
    static void paste(ClassListDialog* dialog, const QString& list)
    {
        // setPlainText() replaces the whole text, so a second paste() in a test starts from a
        // fresh list and does not append to the first.
        text(dialog)->setPlainText(list);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper.
        // The calling test carries on and fails at its own checks.
        ASSERT_TRUE(waitUntil([&] { return !child<QTimer>(dialog, "classListReadDelay")->isActive(); }));
    }

    // The preview, one entry per row: "line | last name | first name | note".
    static QStringList preview(ClassListDialog* dialog)
    {
        auto* table = child<QTableWidget>(dialog, "classListPreview");
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            // A table cell without an item yields a null pointer. It is shown as an empty string,
            // so each row keeps the same number of separators, as in "4 | Leon |  | ...".
            for (int c = 0; c < table->columnCount(); ++c)
                cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    }

    // Reads the students from the database and not from the list widget, so a test can tell what
    // was written from what is merely shown. The id is copied into the lambda, which therefore
    // needs nothing of the fixture while it runs.
    QList<Student> stored() const
    {
        return await(services().database->run(
            [id = classId](SqlContext& ctx) { return StudentRepository::readForClass(ctx, id); }));
    }

    // Failures throw because an ASSERT cannot be used in a function that returns a value. A short
    // write counts as a failure too. The file is closed when `file` goes out of scope, so its
    // bytes are on disk before the path is used.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = running->dir.file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the test file");
        return path;
    }

    // Stays empty until SetUp(). The file dialog scope declared below is therefore in place before
    // the program starts, and on teardown it is destroyed before the program is.
    std::optional<testkit::RunningApp> running;
    testkit::FileDialogsScope dialogs;
    std::int64_t classId = 0;
    // Not owned: the widget belongs to the running program's page and must not be deleted or used
    // after that page is gone.
    StudentList* list = nullptr;
};

TEST_F(ClassListDialogTest, NamesThatDifferOnlyInCaseAreTheSame)
{
    ASSERT_NE(list, nullptr);
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Case does not tell names apart; an umlaut or "ß" against "ss" does.
    paste(dialog,
        QStringLiteral(
            "ARNDT, anna\nStrauß, Lena\nStrauss, Lena\nSTRAUß, lena\nMüller, Ida\nMuller, Ida\nmüller, IDA"));
    // Row 1 matches Anna Arndt from SetUp(). Row 4 repeats row 2 and row 7 repeats row 5, and only
    // the later line of such a pair carries the note. Rows 3 and 6 differ in their letters, so
    // they stay unmarked.
    EXPECT_EQ(preview(dialog),
        (QStringList {
            QStringLiteral("1 | ARNDT | anna | Schon in der Klasse"),
            QStringLiteral("2 | Strauß | Lena | "),
            QStringLiteral("3 | Strauss | Lena | "),
            QStringLiteral("4 | STRAUß | lena | Doppelt in der Liste"),
            QStringLiteral("5 | Müller | Ida | "),
            QStringLiteral("6 | Muller | Ida | "),
            QStringLiteral("7 | müller | IDA | Doppelt in der Liste"),
        }));
}

// Takes one dialog through three states: empty, holding a line that cannot be read, and corrected.
// The last one is confirmed by keyboard and followed into the database.
TEST_F(ClassListDialogTest, APastedListIsPreviewedAndCreatedInOneGo)
{
    ASSERT_NE(list, nullptr);
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Liste einfügen"));
    // Focus may arrive only once the event loop has run, so it is waited for and not checked at
    // once.
    EXPECT_TRUE(waitUntil([&] { return text(dialog)->hasFocus(); }));
    EXPECT_FALSE(confirmButton(dialog)->isEnabled());
    EXPECT_EQ(summary(dialog), QStringLiteral("Noch keine Namen."));
    EXPECT_TRUE(child<QLabel>(dialog, "classListRules")
                    ->text()
                    .contains(QStringLiteral("„Jan van der Berg“ → Jan | van der Berg")));

    paste(dialog, QStringLiteral("Müller, Anna-Lena\n\nJan van der Berg\nLeon\n"));
    EXPECT_EQ(preview(dialog),
        (QStringList {
            QStringLiteral("1 | Müller | Anna-Lena | "),
            QStringLiteral("3 | van der Berg | Jan | "),
            QStringLiteral("4 | Leon |  | Nur ein Name: Vor- und Nachname werden gebraucht."),
        }));
    EXPECT_EQ(summary(dialog), QStringLiteral("1 Zeile kann nicht gelesen werden – bitte korrigieren oder entfernen."));
    // A refused line keeps the list from being taken, by button or keyboard.
    EXPECT_FALSE(confirmButton(dialog)->isEnabled());
    QTest::keyClick(text(dialog), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible());

    paste(dialog, QStringLiteral("Müller, Anna-Lena\n\nJan van der Berg\nLeon Schmidt\nArndt, Anna\nLeon Schmidt"));
    // The notes on rows 5 and 6 are hints, not refusals. Both lines still count as readable
    // students.
    EXPECT_EQ(preview(dialog),
        (QStringList {
            QStringLiteral("1 | Müller | Anna-Lena | "),
            QStringLiteral("3 | van der Berg | Jan | "),
            QStringLiteral("4 | Schmidt | Leon | "),
            QStringLiteral("5 | Arndt | Anna | Schon in der Klasse"),
            QStringLiteral("6 | Schmidt | Leon | Doppelt in der Liste"),
        }));
    EXPECT_EQ(summary(dialog), QStringLiteral("5 Schüler werden angelegt."));
    ASSERT_TRUE(confirmButton(dialog)->isEnabled());
    QTest::keyClick(text(dialog), Qt::Key_Return, Qt::ControlModifier);

    // Anna from SetUp() plus the five created now.
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 6; }));
    const QList<Student> students = stored();
    QStringList names;
    QSet<QString> seeds;
    for (const Student& student : students) {
        names << student.lastName + QStringLiteral(", ") + student.firstName;
        seeds.insert(student.avatarSeed);
        // Holds for Anna as well, since her fixed seed "annaseed0001" has eight letters and four
        // digits. The loop therefore needs no exception for her.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-z]{12}$")).match(student.avatarSeed).hasMatch());
        EXPECT_EQ(student.picture, std::nullopt);
    }
    EXPECT_EQ(names,
        (QStringList {
            "Arndt, Anna", "Arndt, Anna", "Müller, Anna-Lena", "Schmidt, Leon", "Schmidt, Leon", "van der Berg, Jan"}));
    EXPECT_EQ(seeds.size(), 6); // every student a fresh seed
    EXPECT_EQ(child<QLabel>(list, "studentCount")->text(), QStringLiteral("6 Schüler"));
    // The toast counts the students just added, while the label above counts the whole class.
    EXPECT_TRUE(
        waitUntil([&] { return testkit::toastTexts(app()).contains(QStringLiteral("5 Schüler hinzugefügt")); }));
}

TEST_F(ClassListDialogTest, CancellingWritesNothing)
{
    ASSERT_NE(list, nullptr);
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Sets the text directly and does not wait for the reading delay, so the dialog is cancelled
    // right after the text has changed.
    text(dialog)->setPlainText(QStringLiteral("Jan van der Berg"));
    child<QPushButton>(dialog, "cancelButton")->click();
    // Gives pending work a chance to run first. Otherwise a late write could slip past the count
    // below.
    settle();
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(ClassListDialogTest, AnExportFileIsChosenAndRead)
{
    ASSERT_NE(list, nullptr);
    // As the school office's program writes it: Windows-1252, semicolons.
    const QString exported = QStringLiteral("Nachname;Vorname;Klasse\r\nBäcker;Jörg;7a\r\nWeiß;Özlem;7a\r\n");
    // Latin-1 gives the same bytes as Windows-1252 for ä, ö, Ö and ß, so it can stand in for it
    // here. The answer has to be queued before the button asks for a file.
    dialogs->answer(writeFile(QStringLiteral("Klasse 7a.csv"), QStringEncoder(QStringConverter::Latin1)(exported)));

    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    child<QPushButton>(dialog, "chooseFileButton")->click();
    // QPlainTextEdit hands its text back with plain "\n" line ends, so the carriage returns are
    // removed from the expected text. The removal works on a copy because it changes the string in
    // place.
    ASSERT_TRUE(waitUntil([&] { return text(dialog)->toPlainText() == QString(exported).remove(QLatin1Char('\r')); }));
    const auto& request = dialogs->requests().first();
    EXPECT_EQ(request.filterName, QStringLiteral("Klassenlisten"));
    EXPECT_EQ(request.patterns, (QStringList {"*.csv", "*.txt"}));
    EXPECT_EQ(preview(dialog),
        (QStringList {
            QStringLiteral("1 | Nachname;Vorname;Klasse |  | Kopfzeile – wird übersprungen"),
            QStringLiteral("2 | Bäcker | Jörg | "),
            QStringLiteral("3 | Weiß | Özlem | "),
        }));
    EXPECT_EQ(summary(dialog), QStringLiteral("2 Schüler werden angelegt."));
    confirmButton(dialog)->click();
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    // Index 0 is Anna Arndt from SetUp(). Sorted by last name, Bäcker and Weiß follow at 1 and 2.
    EXPECT_EQ(stored()[1].lastName, QStringLiteral("Bäcker"));
    EXPECT_EQ(stored()[2].firstName, QStringLiteral("Özlem"));
}

TEST_F(ClassListDialogTest, ADroppedFileIsRead)
{
    ASSERT_NE(list, nullptr);
    // The UTF-8 byte order mark in front must not turn up in the dialog, as the comparison with
    // the plain text below shows.
    const QString path = writeFile(QStringLiteral("liste.txt"),
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("Müller\tAnna\nSchmidt\tLeon\n").toUtf8());
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // A drop can land on the dialog or on the text field's viewport, which receives the drag
    // events of a scroll area and has drop handling of its own. The cast gives both list entries
    // the one type that the braces need.
    for (QWidget* target : {static_cast<QWidget*>(dialog), text(dialog)->viewport()}) {
        // Without this the second pass could succeed on the text left by the first.
        text(dialog)->clear();
        const QPoint at = target->rect().center();
        // The drag has to be accepted before a drop would follow in a real session, so the enter
        // event is sent first. sendEvent() returns after delivery, so acceptance can be read
        // straight away.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The file's text replaces the text, and is read at once.
        ASSERT_TRUE(waitUntil([&] { return !text(dialog)->toPlainText().isEmpty(); }));
        EXPECT_EQ(text(dialog)->toPlainText(), QStringLiteral("Müller\tAnna\nSchmidt\tLeon\n"));
        EXPECT_EQ(dialog->reading().students().size(), 2);
    }
}

TEST_F(ClassListDialogTest, AFileThatCannotBeReadSaysWhy)
{
    ASSERT_NE(list, nullptr);
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    paste(dialog, QStringLiteral("Jan van der Berg"));
    auto* error = child<QLabel>(dialog, "classListFileError");
    EXPECT_FALSE(error->isVisible());

    // One path per reason for failure: a file that does not exist, a file of another type, and a
    // file one byte over 1 MiB (1,048,577 bytes).
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {running->dir.file(QStringLiteral("fehlt.csv")), QStringLiteral("Die Datei konnte nicht gelesen werden.")},
        {writeFile(QStringLiteral("Noten.xlsx"), "PK\x03\x04"),
            QStringLiteral("Nur CSV- und Textdateien (.csv, .txt) können gelesen werden.")},
        {writeFile(QStringLiteral("riesig.csv"), QByteArray(1024 * 1024 + 1, 'a')),
            QStringLiteral("Die Datei ist zu groß für eine Klassenliste.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The label may still be visible from the previous case. Emptying it makes the wait below
        // depend on a new message.
        error->clear();
        dialog->loadFile(c.path);
        ASSERT_TRUE(waitUntil([&] { return error->isVisible() && !error->text().isEmpty(); }));
        EXPECT_EQ(error->text(), c.message);
        // What was there stays.
        EXPECT_EQ(text(dialog)->toPlainText(), QStringLiteral("Jan van der Berg"));
        // The earlier reading is still valid after a failed load, so it can still be confirmed.
        EXPECT_TRUE(confirmButton(dialog)->isEnabled());
    }

    // Without file dialogs the button says so.
    setFileDialogs(nullptr);
    error->clear();
    child<QPushButton>(dialog, "chooseFileButton")->click();
    // Checked without waiting: with no file dialogs there is nothing to answer later, and the
    // message is set during the click.
    EXPECT_EQ(error->text(), fileDialogsUnavailableText());
}

TEST_F(ClassListDialogTest, ATextFarLongerThanAClassListIsNotRead)
{
    ASSERT_NE(list, nullptr);
    ClassListDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QStringList lines;
    // The bound is inclusive and gives 2001 lines, one more than the 2000 named in the message.
    // Joined without a final line end, the text has exactly that many.
    for (int i = 0; i <= 2000; ++i)
        lines << QStringLiteral("Lea Adler");
    paste(dialog, lines.join(QLatin1Char('\n')));
    EXPECT_EQ(summary(dialog),
        QStringLiteral("Die Liste hat mehr als 2.000 Zeilen und wird nicht gelesen. Bitte nur die Namen einer Klasse "
                       "einfügen."));
    EXPECT_TRUE(preview(dialog).isEmpty());
    EXPECT_FALSE(confirmButton(dialog)->isEnabled());
    // Shortened to a class list, it is read again.
    paste(dialog, lines.mid(0, 3).join(QLatin1Char('\n')));
    // Three equal names still count as three students, since duplicates are only noted.
    EXPECT_EQ(summary(dialog), QStringLiteral("3 Schüler werden angelegt."));
    EXPECT_TRUE(confirmButton(dialog)->isEnabled());
}

} // namespace
} // namespace kladdora
