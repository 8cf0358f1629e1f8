// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_fonts.h"
#include "features/reports/report_writer.h"
#include "host/qt_print_service.h"
#include "testkit/await.h"
#include "testkit/pdf_tools.h"
#include "testkit/qstring_printer.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The real print dialog, offscreen. Its printer is pointed at a PDF file,
// as the dialog's "print to file" would do, and the dialog is answered with
// done(), which leaves the printer as the test set it up.
class QtPrintServiceTest : public testing::Test {
protected:
    // Besides the window, each test gets a small finished document with two texts. The writer is
    // local to this function; what finish() returns is kept in a shared pointer and can be handed
    // to several print calls.
    void SetUp() override
    {
        window = testkit::makeWindow();
        QApplication::setActiveWindow(window.get());
        ReportWriter writer(ReportFonts::load(), QPageLayout::Portrait);
        writer.text({QStringLiteral("Klassenübersicht 7b"), 18, true});
        writer.text({QStringLiteral("Jahresnote")});
        document = writer.finish();
    }

    // Finds the open dialog by its object name below the window, so print() has to be called first
    // and the window must still exist.
    QPrintDialog* shown() const { return testkit::shownDialog<QPrintDialog>(window.get(), "platformPrintDialog"); }

    // Points the dialog's printer at `file` on US Letter paper, as a user
    // might pick it.
    static void printToFile(QPrintDialog* dialog, const QString& file)
    {
        // PDF output goes to a file and needs no installed printer. The paper is deliberately not
        // A4, so that a test can tell the document's format from the one picked in the dialog.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        dialog->printer()->setPageSize(QPageSize(QPageSize::Letter));
    }

    // Destroyed last, after the window and the service, so the output folder outlives whatever
    // might still write to it.
    TempDir dir;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<const PrintableDocument> document;
    QtPrintService service;
};

TEST_F(QtPrintServiceTest, PrintsTheDocumentInItsOwnFormat)
{
    const auto printed = service.print(window.get(), QStringLiteral("Übersicht_7b.pdf"), document);
    QPrintDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(printed.isFinished()); // nothing waits for the answer
    // The printer is already set up when the dialog appears: the given name is the job's title,
    // extension included, and the page size is the document's A4.
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Übersicht_7b.pdf"));
    EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);

    const QString file = dir.file(QStringLiteral("printed.pdf"));
    // Switches the printer to Letter after the service had set it to A4. The document's format has
    // to win again when the pages are drawn.
    printToFile(dialog, file);
    dialog->done(QDialog::Accepted);
    // The file is complete once the future has finished, so it is read after this wait and not
    // before.
    EXPECT_TRUE(await(printed));

    QFile output(file);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    const QByteArray pdf = output.readAll();
    EXPECT_TRUE(testkit::pdfText(pdf).contains(QStringLiteral("Klassenübersicht 7b")));
    // Had the Letter size from printToFile() been kept, the page size reported here would not be
    // A4.
    EXPECT_TRUE(testkit::pdfInfo(pdf).contains(QStringLiteral("(A4)"))) << testkit::pdfInfo(pdf).toStdString();
}

TEST_F(QtPrintServiceTest, CancelledOrGoneIsNotPrinted)
{
    const auto cancelled = service.print(window.get(), QStringLiteral("Bericht.pdf"), document);
    QPrintDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // Gives the printer a known target before cancelling, so that a print started by mistake would
    // leave a file to find at the end of the test.
    printToFile(dialog, dir.file(QStringLiteral("cancelled.pdf")));
    dialog->reject();
    // False stands for "not printed" and is an ordinary result; a print that goes wrong ends in an
    // error instead.
    EXPECT_FALSE(await(cancelled));

    const auto orphaned = service.print(window.get(), QStringLiteral("Bericht.pdf"), document);
    ASSERT_NE(shown(), nullptr);
    // Takes the open dialog down with its window. The future has to finish as if the dialog had
    // been cancelled.
    window.reset();
    EXPECT_FALSE(await(orphaned));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("cancelled.pdf"))));
}

TEST_F(QtPrintServiceTest, APrinterThatCannotBeDrawnOnFails)
{
    const auto printed = service.print(window.get(), QStringLiteral("Bericht.pdf"), document);
    QPrintDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // The folder "fehlt" was never created, so the PDF file cannot be opened and drawing cannot
    // begin.
    printToFile(dialog, dir.file(QStringLiteral("fehlt/printed.pdf")));
    dialog->done(QDialog::Accepted);
    // The dialog was accepted, so a plain false would look like a cancelled print. The future
    // carries an error with a text instead.
    EXPECT_FALSE(failureOf(printed).empty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("fehlt/printed.pdf"))));
}

} // namespace
} // namespace kladdora
