// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/class_screen.h"
#include "features/exams/exam_screen.h"
#include "features/reports/report_dialog.h"
#include "features/reports/report_file_name.h"
#include "features/students/student_screen.h"
#include "testkit/class_fixture.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/fake_print_service.h"
#include "testkit/file_size_limit.h"
#include "testkit/log_capture.h"
#include "testkit/pdf_tools.h"
#include "testkit/running_app.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/error_text.h"
#include "ui/framework/routes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// Exercises the dialog that saves or prints a report, from file naming up to the screens that open
// it. The first test calls the naming function alone. The rest use a fixture that starts the
// program on a seeded class, with fakes behind file dialogs and printing. A typical test opens the
// dialog for a request, tells a fake how to respond, clicks a button and waits for a notice, a
// recorded job or the dialog's deletion. The response has to be set before the click, and notices
// and jobs are counted first, because both pile up during a test.
TEST(ReportFileName, JoinsThePartsIntoAFileName)
{
    // Parts are joined with an underscore, a run of spaces and tabs becomes a single underscore,
    // and each character not allowed in file names becomes its own dash. So "7/8 a" gives "7-8_a",
    // "Nr.  1 \t 2" gives "Nr._1_2", and the nine forbidden characters in a row give nine dashes.
    // Umlauts and ß stay as they are.
    const struct {
        QStringList parts;
        QString name;
    } cases[] = {
        {{QStringLiteral("Übersicht"), QStringLiteral("7/8 a")}, QStringLiteral("Übersicht_7-8_a")},
        {{QStringLiteral("Mathe"), QStringLiteral("Test: Brüche")}, QStringLiteral("Mathe_Test-_Brüche")},
        {{QStringLiteral("Deutsch\tAufsatz"), QStringLiteral("Nr.  1 \t 2")},
            QStringLiteral("Deutsch_Aufsatz_Nr._1_2")},
        {{QStringLiteral("\\/:*?\"<>|")}, QStringLiteral("---------")},
        {{QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("7b")}, QStringLiteral("Müller_Jörg_7b")},
        {{QStringLiteral("Weiß"), QStringLiteral("Ärger"), QStringLiteral("Öl")}, QStringLiteral("Weiß_Ärger_Öl")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportFileName(c.parts), c.name) << c.parts.join(QLatin1Char('|')).toStdString();
}

using testkit::FileSizeLimit;

// Holds every thread of the global pool until released, so work queued
// there waits and the dialog stays busy as long as the test needs.
class BlockedPool {
public:
    // Queues one blocker per pool thread and returns only when all of them are running. With a
    // limit of 8 threads, 8 blockers each release started_ once and then sleep on gate_.
    BlockedPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        threads_ = pool->maxThreadCount();
        for (int i = 0; i < threads_; ++i) {
            // The blockers use the semaphores of this object through the captured pointer, so the
            // object must not go away before they have finished.
            blockers_.append(QtConcurrent::run([this] {
                started_.release();
                gate_.acquire();
            }));
        }
        // Waits for one signal from each blocker. Returning earlier could leave a thread free to
        // pick up the work that is meant to wait.
        started_.acquire(threads_);
    }
    // Also covers a test that returns early on a failed ASSERT, which would otherwise leave the
    // pool threads asleep on a destroyed semaphore.
    ~BlockedPool() { release(); }
    // Can be called more than once: a test releases in its middle and the destructor releases
    // again.
    void release()
    {
        // Opens the gate only for blockers not yet let go: with 8 threads the first call releases
        // 8, a second one 8 - 8 = 0.
        gate_.release(threads_ - released_);
        released_ = threads_;
        // A blocker may still be inside gate_.acquire() at this point, so the members have to stay
        // until each one has returned.
        for (QFuture<void>& blocker : blockers_)
            blocker.waitForFinished();
    }

private:
    int threads_ = 0;
    int released_ = 0;
    QSemaphore started_;
    QSemaphore gate_;
    QList<QFuture<void>> blockers_;
};

// The real program on a small class "7b" (six students, two subjects with
// graded exams), platform dialogs and printing faked.
class ReportDialogTest : public testing::Test {
protected:
    // Seeds the class through the callback handed to the running program and keeps the resulting
    // ids in the fixture member, from which the tests build their requests.
    void SetUp() override
    {
        running.emplace([this](Services& services) {
            ClassFixtureSize size = ClassFixtureSize::small();
            size.name = QStringLiteral("7b");
            fixture = ClassFixtureBuilder(services).build(size);
        });
        // Notices must outlast the test, because nextToast() picks them by position. If an old one
        // expired, the count would shrink and the positions would shift.
        ToastHost::forWidget(window())->setLifetime(600000);
        QApplication::setActiveWindow(window());
    }

    QWidget* window() const { return running->root.get(); }
    AppState& state() const { return running->state(); }

    // The third value is 0 because a class overview concerns no single exam or student; the other
    // kinds put the id of theirs there. The two name parts lead to the proposed file name
    // "Übersicht_7b.pdf".
    ReportRequest classRequest() const
    {
        return {ReportRequest::Kind::classOverview, fixture.classId, 0,
            {QStringLiteral("Übersicht"), QStringLiteral("7b")}};
    }

    // Goes through the same function the program uses and then looks the dialog up by its object
    // name. Callers check the result for null before they use it.
    ReportDialog* open(const ReportRequest& request)
    {
        showReportDialog(state(), window(), request);
        return testkit::shownDialog<ReportDialog>(window(), "reportDialog");
    }

    static QPushButton* saveButton(ReportDialog* dialog) { return child<QPushButton>(dialog, "reportSaveButton"); }
    static QPushButton* printButton(ReportDialog* dialog) { return child<QPushButton>(dialog, "reportPrintButton"); }
    static QProgressBar* busy(ReportDialog* dialog) { return child<QProgressBar>(dialog, "reportBusy"); }
    // All three signs must agree: no progress bar and both buttons usable. Just after a click this
    // cannot tell a finished run from one that has not begun, so the tests pair it with a count or
    // wait for a notice first.
    static bool idle(ReportDialog* dialog)
    {
        return !busy(dialog)->isVisible() && saveButton(dialog)->isEnabled() && printButton(dialog)->isEnabled();
    }
    // An unknown term makes findText() answer -1, which clears the selection instead of keeping
    // the old one.
    static void chooseTerm(ReportDialog* dialog, const QString& term)
    {
        auto* terms = child<QComboBox>(dialog, "reportTermSelect");
        terms->setCurrentIndex(terms->findText(term));
    }

    QStringList toasts() const { return testkit::toastTexts(window()); }
    // Waits for the next notice after the `before` ones.
    std::optional<QString> nextToast(qsizetype before) const
    {
        // The caller has to take `before` ahead of the click. Counted afterwards, a quick notice
        // would already be included and the wait would run out, giving nullopt.
        if (!waitUntil([&] { return toasts().size() > before; }))
            return std::nullopt;
        // Takes the notice right after the counted ones, not the last one: with before = 1 it is
        // the second, even if a third has arrived.
        return toasts().at(before);
    }

    // A file that cannot be opened and an empty file both give an empty array, so a check for
    // non-empty content covers existence too.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    // Throws on a failed or short write, since a test that compares against an earlier file means
    // nothing without that file in place.
    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the test file");
    }

    // Saves through the dialog's button into `chosen` and waits until the
    // dialog has closed.
    QByteArray saveAndClose(ReportDialog* dialog, const QString& chosen, const QString& written)
    {
        // The dialog deletes itself on closing, which turns this pointer null. The raw pointer
        // must not be used after that.
        QPointer<ReportDialog> alive(dialog);
        dialogs->answer(chosen);
        saveButton(dialog)->click();
        // An empty result also stands for a dialog that never closed. The file is read from
        // `written`, which differs from `chosen` when the dialog appends the extension.
        if (!waitUntil([&] { return alive.isNull(); }))
            return {};
        return read(written);
    }

    TempDir dir;
    testkit::FileDialogsScope dialogs;
    testkit::PrintServiceScope printing;
    ClassFixture fixture;
    // Declared last, so it is destroyed first: the program shuts down while the directory and the
    // faked services it may still use exist.
    std::optional<testkit::RunningApp> running;
};

// The first half pins down the dialog of a class overview, including its preselected term. The
// second half opens the other two kinds of report, which must not contain a term choice.
TEST_F(ReportDialogTest, OffersTheTermOnlyForTheClassOverview)
{
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Bericht"));
    EXPECT_EQ(child<QLabel>(dialog, "reportDescription")->text(),
        QStringLiteral("Den Bericht drucken oder als PDF-Datei speichern."));
    EXPECT_LE(dialog->width(), 420);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    auto* terms = child<QComboBox>(dialog, "reportTermSelect");
    EXPECT_EQ(terms->accessibleName(), QStringLiteral("Zeitraum"));
    ASSERT_EQ(terms->count(), 2);
    EXPECT_EQ(terms->itemText(0), QStringLiteral("Halbjahresnote"));
    EXPECT_EQ(terms->itemText(1), QStringLiteral("Jahresnote"));
    EXPECT_EQ(terms->currentText(), QStringLiteral("Jahresnote"));

    // "Drucken" first, then the default "Als PDF speichern"; nothing busy.
    EXPECT_EQ(printButton(dialog)->text(), QStringLiteral("Drucken"));
    EXPECT_EQ(saveButton(dialog)->text(), QStringLiteral("Als PDF speichern"));
    EXPECT_LT(printButton(dialog)->x(), saveButton(dialog)->x());
    EXPECT_EQ(printButton(dialog)->property("kind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(saveButton(dialog)->property("kind").toString(), QStringLiteral("primary"));
    EXPECT_TRUE(saveButton(dialog)->isDefault());
    EXPECT_FALSE(printButton(dialog)->icon().isNull());
    EXPECT_FALSE(saveButton(dialog)->icon().isNull());
    // An exact count, so a further push button, such as one for closing, would fail the test.
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 2);
    EXPECT_TRUE(idle(dialog));
    dialog->reject();

    const ReportRequest others[] = {
        {ReportRequest::Kind::examResults, fixture.classId, fixture.examIds.first(),
            {QStringLiteral("Mathematik"), QStringLiteral("Test")}},
        {ReportRequest::Kind::studentReport, fixture.classId, fixture.studentIds.first(),
            {QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const ReportRequest& request : others) {
        QPointer<ReportDialog> other = open(request);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->findChild<QComboBox*>(), nullptr);
        other->reject();
        // Waiting here also keeps the next round's lookup by object name from meeting the old
        // dialog.
        ASSERT_TRUE(waitUntil([&] { return other.isNull(); })); // deleted on close
    }
}

TEST_F(ReportDialogTest, SavesThePdfOfTheChosenTermAndCloses)
{
    const struct {
        const char* chosen;
        const char* written;
        const char* term;
    } cases[] = {
        {"bericht", "bericht.pdf", "Halbjahresnote"}, // ".pdf" appended
        {"x.PDF", "x.PDF", "Jahresnote"}, // already a PDF name
    };
    // The first report proposes the documents folder, later ones the folder chosen last.
    QString folder = documentsFolder();
    // The rounds depend on each other. The first expects the documents folder in the proposal and
    // saves "bericht" into the test directory; the second must then propose that directory.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Notices and file dialog requests from the first round are still there in the second, so
        // each round measures from its own starting count.
        const qsizetype notices = toasts().size();
        const qsizetype requests = dialogs->requests().size();
        ReportDialog* dialog = open(classRequest());
        ASSERT_NE(dialog, nullptr);
        chooseTerm(dialog, QString::fromUtf8(c.term));
        const QByteArray pdf
            = saveAndClose(dialog, dir.file(QString::fromUtf8(c.chosen)), dir.file(QString::fromUtf8(c.written)));
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(nextToast(notices), QStringLiteral("PDF gespeichert"));

        ASSERT_EQ(dialogs->requests().size(), requests + 1);
        const auto& request = dialogs->requests().last();
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, QStringLiteral("Bericht speichern"));
        EXPECT_EQ(request.proposedName, QDir(folder).filePath(QStringLiteral("Übersicht_7b.pdf")));
        // Sets the expectation for the next round from the chosen path, without its file name.
        folder = QFileInfo(dir.file(QString::fromUtf8(c.chosen))).absolutePath();
        EXPECT_EQ(request.filterName, QStringLiteral("PDF-Dokument"));
        EXPECT_EQ(request.patterns, QStringList {QStringLiteral("*.pdf")});

        // The text of the PDF shows that the selected term reached the report itself and not just
        // the combo box.
        const QString text = testkit::pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Klassenübersicht 7b"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.term) + QStringLiteral(" · 7b"))) << text.toStdString();
    }
    // Nothing else was written: no temporary files, no file without the extension.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
        (QStringList {QStringLiteral("bericht.pdf"), QStringLiteral("x.PDF")}));
}

TEST_F(ReportDialogTest, CancelledSaveEndsQuietly)
{
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);
    // No path stands for a user who cancels the file dialog.
    dialogs->answer(std::nullopt);
    saveButton(dialog)->click();
    // The dialog is ready for the next try: it asks again.
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests().size() == 1 && idle(dialog); }));
    saveButton(dialog)->click();
    // The second request shows that the click really got as far as the file dialog again; being
    // idle alone would also hold if the click had been ignored.
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests().size() == 2 && idle(dialog); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(toasts(), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ReportDialogTest, AFailedWriteKeepsTheDialogAndTheExistingFile)
{
    const QByteArray earlier("%PDF-1.4 the report saved last week");
    const QString existing = dir.file(QStringLiteral("Übersicht_7b.pdf"));
    writeFile(existing, earlier);
    // A guarded pointer, so a dialog that closes on a failure shows up as null in the loop below
    // instead of dangling.
    QPointer<ReportDialog> dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);

    const struct {
        const char* what;
        QString target;
        bool diskFull;
        ErrorKind kind;
    } cases[] = {
        {"into a folder that is not there", dir.file(QStringLiteral("fehlt/bericht.pdf")), false, ErrorKind::notFound},
        {"over an existing file, the disk full halfway through", existing, true, ErrorKind::noSpace},
    };
    // Both failures happen in the same dialog, so the second round also shows that it can be used
    // again after the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype notices = toasts().size();
        std::optional<QString> notice;
        // Created anew for each round, so a message from the previous failure cannot satisfy the
        // check.
        testkit::LogCapture log;
        {
            // Confined to this block so that the limit is lifted before the checks and the next
            // round run.
            std::optional<FileSizeLimit> full;
            // The earlier content is 35 bytes long, so the limit is 350 bytes: enough for that
            // file, too little for the new report, whose write breaks off partway.
            if (c.diskFull)
                full.emplace(earlier.size() * 10);
            dialogs->answer(c.target);
            saveButton(dialog)->click();
            // Waits inside the block, because the write runs after the click returns and the limit
            // has to hold until its outcome is known.
            notice = nextToast(notices);
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(*notice, errorSentence(c.kind));
        // The path and the system's words are in the log only.
        EXPECT_TRUE(log.text().contains(QStringLiteral("Cannot write ") + c.target)) << log.text().toStdString();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(waitUntil([&] { return idle(dialog); }));
        EXPECT_TRUE(dialog->isVisible());
    }
    // The earlier file is as it was, and nothing else was left behind.
    EXPECT_EQ(read(existing), earlier);
    // This filter lists directories as well, so a folder "fehlt" created on the way would be
    // noticed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Übersicht_7b.pdf")});
}

TEST_F(ReportDialogTest, ReportsOfWhatIsGoneFail)
{
    const QByteArray earlier("%PDF-1.4 the report saved last week");
    const QString existing = dir.file(QStringLiteral("bericht.pdf"));
    writeFile(existing, earlier);

    // The id 99999 belongs to nothing in the small class. The dialog still opens for it; the error
    // comes only when the report is asked for.
    const struct {
        ReportRequest request;
        const char* error;
    } cases[] = {
        {{ReportRequest::Kind::examResults, fixture.classId, 99999, {QStringLiteral("Mathe")}},
            "Die Prüfung ist nicht mehr vorhanden."},
        {{ReportRequest::Kind::studentReport, fixture.classId, 99999, {QStringLiteral("Anna")}},
            "Der Schüler ist nicht mehr vorhanden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const qsizetype notices = toasts().size();
        ReportDialog* dialog = open(c.request);
        ASSERT_NE(dialog, nullptr);
        // Printing needs no prepared file name, so the error can only stem from the report.
        printButton(dialog)->click();
        EXPECT_EQ(nextToast(notices), QString::fromUtf8(c.error));
        EXPECT_TRUE(waitUntil([&] { return idle(dialog); }));
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    }
    // A report that cannot be built must not reach the print service, not even as an empty job.
    EXPECT_TRUE(printing->jobs().isEmpty());

    // The class is deleted while its dialog is open: saving over an earlier
    // file fails and leaves it as it was.
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);
    await(running->services().classRepository->remove(fixture.classId));
    auto* book = state().data().gradebook(fixture.classId);
    // Waits for a loaded state that holds no gradebook, which is how a deleted class appears.
    // Testing for data alone would accept the old gradebook, and a null value alone could not be
    // told from loading.
    ASSERT_TRUE(waitUntil([&] { return book->value().hasData() && !book->value().value(); }));
    const qsizetype notices = toasts().size();
    dialogs->answer(existing);
    saveButton(dialog)->click();
    EXPECT_EQ(nextToast(notices), QStringLiteral("Die Klasse ist nicht mehr vorhanden."));
    EXPECT_TRUE(waitUntil([&] { return idle(dialog); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(read(existing), earlier);
}

TEST_F(ReportDialogTest, ClicksWhileBusyDoNothing)
{
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);
    QPointer<ReportDialog> alive(dialog);
    // Taken only after the dialog is open; from here on work for the global pool is held up. If an
    // assertion below ends the test early, the destructor frees the threads.
    BlockedPool pool;
    dialogs->answer(dir.file(QStringLiteral("bericht.pdf")));
    saveButton(dialog)->click();
    // The clicks below count only once the dialog is visibly busy; sooner, they might hit buttons
    // that are still enabled.
    ASSERT_TRUE(waitUntil([&] { return busy(dialog)->isVisible(); }));
    EXPECT_FALSE(saveButton(dialog)->isEnabled());
    EXPECT_FALSE(printButton(dialog)->isEnabled());
    saveButton(dialog)->click();
    printButton(dialog)->click();
    // Return normally triggers the default button, here the one that saves, so the keyboard is
    // tried as well as the mouse path.
    QTest::keyClick(dialog, Qt::Key_Return);

    pool.release();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    // One request in total: the extra clicks were dropped, not queued until the first save had
    // finished.
    EXPECT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(printing->jobs().isEmpty());
    EXPECT_FALSE(read(dir.file(QStringLiteral("bericht.pdf"))).isEmpty());
}

TEST_F(ReportDialogTest, PrintsThePagesItSaves)
{
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);

    // Cancelled in the print dialog: nothing to say.
    printing->cancelNext();
    printButton(dialog)->click();
    // The fake records cancelled and failed jobs too, so the count rises by one with each click
    // and tells when a run has reached the printer.
    ASSERT_TRUE(waitUntil([&] { return printing->jobs().size() == 1 && idle(dialog); }));
    EXPECT_EQ(toasts(), QStringList());

    // A printer that fails.
    printing->failNext("The printer is out of paper");
    printButton(dialog)->click();
    // The printer's own words are not shown; the user gets the general sentence for errors of no
    // special kind.
    EXPECT_EQ(nextToast(0), errorSentence(ErrorKind::other));
    EXPECT_TRUE(waitUntil([&] { return printing->jobs().size() == 2 && idle(dialog); }));

    // Printed: the dialog stays, with no notice.
    chooseTerm(dialog, QStringLiteral("Halbjahresnote"));
    printButton(dialog)->click();
    ASSERT_TRUE(waitUntil([&] { return printing->jobs().size() == 3 && idle(dialog); }));
    const auto& job = printing->jobs().last();
    EXPECT_EQ(job.jobName, QStringLiteral("Übersicht_7b.pdf"));
    // Compared while the dialog is still open, since saveAndClose() below ends with its deletion.
    EXPECT_EQ(job.parent.data(), static_cast<QWidget*>(dialog));
    EXPECT_TRUE(dialog->isVisible());
    // The one notice is from the failed printer; neither cancelling nor printing added another.
    EXPECT_EQ(toasts().size(), 1);

    const QByteArray saved
        = saveAndClose(dialog, dir.file(QStringLiteral("bericht.pdf")), dir.file(QStringLiteral("bericht.pdf")));
    ASSERT_FALSE(saved.isEmpty());
    const QStringList printedPages = testkit::pdfPages(job.pdf);
    // Compares the extracted pages and not the bytes, because PDF files with the same content can
    // differ in details such as their creation time.
    EXPECT_EQ(printedPages, testkit::pdfPages(saved));
    EXPECT_TRUE(printedPages.join(QString()).contains(QStringLiteral("Halbjahresnote · 7b")));
}

TEST_F(ReportDialogTest, WithoutPlatformServicesItSaysSo)
{
    // Takes away the services the fixture provides, before the dialog opens.
    setFileDialogs(nullptr);
    setPrintService(nullptr);
    ReportDialog* dialog = open(classRequest());
    ASSERT_NE(dialog, nullptr);
    saveButton(dialog)->click();
    EXPECT_EQ(nextToast(0), fileDialogsUnavailableText());
    printButton(dialog)->click();
    // Position 1 relies on the notice about saving still being there at position 0.
    EXPECT_EQ(nextToast(1), printServiceUnavailableText());
    // Checked without waiting, unlike in the other tests: with no service to ask, the dialog has
    // to be usable as soon as the notice is up.
    EXPECT_TRUE(idle(dialog));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReportDialogTest, EachScreenOpensItsReport)
{
    auto* book = state().data().gradebook(fixture.classId);
    ASSERT_TRUE(waitUntil([&] { return book->value().hasData(); }));
    // Held for the whole test, because `exam` and `student` below refer into this gradebook.
    const GradebookPtr gradebook = book->value().value();
    const Exam& exam = *gradebook->exam(fixture.examIds.first());
    const Student& student = gradebook->students().first();

    // The expected names use reportFileName() itself, whose rules have their own test. What
    // matters here is which parts each screen passes and in which order, such as last name before
    // first name.
    const struct {
        QString location;
        const char* button;
        QString fileName;
        QString title;
        bool termSelection;
    } screens[] = {
        {Routes::schoolClass(fixture.classId), "classReportButton", QStringLiteral("Übersicht_7b.pdf"),
            QStringLiteral("Klassenübersicht 7b"), true},
        {Routes::exam(fixture.classId, exam.id), "examReportButton",
            reportFileName({gradebook->subjectOf(exam).name, exam.name}) + QStringLiteral(".pdf"),
            QStringLiteral("Ergebnisliste ") + exam.name, false},
        {Routes::student(fixture.classId, student.id), "studentReportButton",
            reportFileName({student.lastName, student.firstName, QStringLiteral("7b")}) + QStringLiteral(".pdf"),
            QStringLiteral("Notenübersicht"), false},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.button);
        running->router().go(screen.location);
        QPushButton* button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Asks for the page anew on each try, since navigation may not have brought up the new
            // screen yet.
            button = running->page()->findChild<QPushButton*>(QString::fromLatin1(screen.button));
            return button && button->isVisible();
        }));
        EXPECT_TRUE(button->isEnabled());
        button->click();
        ReportDialog* dialog = testkit::shownDialog<ReportDialog>(window(), "reportDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("reportTermSelect")) != nullptr, screen.termSelection);

        // The job's name and title tell the report and what it is about.
        const qsizetype jobs = printing->jobs().size();
        printButton(dialog)->click();
        ASSERT_TRUE(waitUntil([&] { return printing->jobs().size() > jobs && idle(dialog); }));
        EXPECT_EQ(printing->jobs().last().jobName, screen.fileName);
        const QString text = testkit::pdfText(printing->jobs().last().pdf);
        EXPECT_TRUE(text.contains(screen.title)) << text.toStdString();
        QPointer<ReportDialog> alive(dialog);
        dialog->reject();
        // The next screen's dialog has the same object name, so this one must be gone before the
        // loop goes on.
        ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    }
    EXPECT_EQ(printing->jobs().size(), 3);
}

TEST_F(ReportDialogTest, ScreensWithoutAnOpenerOfferNoReport)
{
    Router& router = running->router();
    // The three screens are built directly, without the function that opens a report, unlike in
    // the running program.
    ClassScreen classScreen(state(), router, fixture.classId);
    ExamScreen examScreen(state(), router, fixture.classId, fixture.examIds.first());
    StudentScreen studentScreen(state(), router, fixture.classId, fixture.studentIds.first());
    const std::pair<QWidget*, const char*> screens[] = {
        {&classScreen, "classReportButton"},
        {&examScreen, "examReportButton"},
        {&studentScreen, "studentReportButton"},
    };
    for (const auto& [screen, name] : screens) {
        SCOPED_TRACE(name);
        screen->show();
        QPushButton* button = nullptr;
        // Structured bindings cannot be captured directly in C++17, hence the copies made in the
        // capture list.
        ASSERT_TRUE(waitUntil([&, name = name, screen = screen] {
            return (button = screen->findChild<QPushButton*>(QString::fromLatin1(name))) != nullptr;
        }));
        // Without an opener the button is still there but disabled, so a click cannot lead
        // nowhere.
        EXPECT_FALSE(button->isEnabled());
    }
}

} // namespace
} // namespace kladdora
