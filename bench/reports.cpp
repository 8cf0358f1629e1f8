// SPDX-License-Identifier: GPL-3.0-or-later
// The three reports of the large class (35 students, 12 subjects with 3
// tracks of 12 exams each), each from the class's gradebook to the PDF bytes:
// fonts read, report laid out, pages written.
//
// The floor of each is the same engine (QTextDocument printed onto
// QPdfWriter) laying out and writing the same cell texts as plain tables:
// no fills, rules, padding, alignment, widths or text styles.

#include "data/gradebook/gradebook.h"
#include "features/reports/report_builder.h"
#include "l10n/app_localizations.h"
#include "testkit/large_class_database.h"
#include "testkit/screen_benchmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// The store is declared before the book because members are initialised in order and the book is
// built from the store's capture. The two pointers own nothing: they point at an exam and a
// student reached through the book, so the book must not be replaced while they are in use.
struct LargeReports {
    LargeClassDatabase store;
    GradebookPtr book = Gradebook::build(store.capture());
    const Exam* pointsExam = nullptr;
    const Student* student = nullptr;
};

// Borrowed from the object that main's setup returns; it stays null until that setup has found its
// exam.
LargeReports* large = nullptr;

using Make = std::function<std::unique_ptr<ReportDocument>(const ReportBuilder&)>;

// Builder and fonts are made anew on each call, so that loading them counts towards the time of
// every iteration.
QByteArray report(const Make& make)
{
    const ReportBuilder builder(large->book, ReportFonts::load(), AppLocalizations::of(), 1);
    return make(builder)->toPdf();
}

void benchmarkReport(benchmark::State& state, const Make& make)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = report(make).size();
    // A further document is built after the timed loop just to count its pages, which leaves the
    // measured time untouched.
    const ReportBuilder builder(large->book, ReportFonts::load(), AppLocalizations::of(), 1);
    state.counters["pages"] = make(builder)->pageCount();
    state.counters["bytes"] = double(bytes);
}

// The cell texts of every table of the report, table by table, row by row.
QList<QList<QStringList>> cellTexts(const ReportDocument& report)
{
    QList<QList<QStringList>> tables;
    // Only direct children of the root frame are visited, so a table nested in another frame or in
    // a cell gives no list of its own.
    for (QTextFrame* frame : report.textDocument().rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QList<QStringList> rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                // For a merged cell, cellAt returns the same cell at every grid position it
                // covers: a heading spanning three columns appears three times in its row. Every
                // row therefore has as many texts as the table has columns.
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                row.append(cursor.selectedText());
            }
            rows.append(row);
        }
        tables.append(rows);
    }
    return tables;
}

// The same cells as plain tables in a plain document on A4, written as a PDF.
QByteArray plainTables(const QList<QList<QStringList>>& tables, const QPageLayout& layout, const QString& family)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(ReportDocument::kResolution);
    writer.setPageLayout(layout);

    QTextDocument document;
    // Fonts are measured at the writer's resolution only with this; the page size below is in
    // pixels of that same resolution.
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(QFont(family, 9));
    document.setPageSize(layout.fullRectPixels(ReportDocument::kResolution).size());
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const QList<QStringList>& rows : tables) {
        // The first row sets the column count, so a table needs at least one row and no row may be
        // longer than the first.
        QTextTable* table = cursor.insertTable(int(rows.size()), int(rows.first().size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(rows.at(r).at(c));
        }
        // insertTable leaves the cursor in the new table's first cell; without this move the next
        // table would be nested there.
        cursor.movePosition(QTextCursor::End);
    }
    cursor.endEditBlock();

    QPainter painter(&writer);
    const QSizeF page = document.pageSize();
    for (int i = 0; i < document.pageCount(); ++i) {
        // The writer already starts on its first page, so a new one is begun only before the later
        // ones.
        if (i > 0)
            writer.newPage();
        painter.save();
        // Shifts the page's band of the document up to the top of the sheet. With a page height of
        // 1000, page index 2 covers 2000 to 3000 and is moved by -2000; the clip below keeps the
        // neighbouring bands out. Without save and restore the shifts would add up, to -3000 here.
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // Ending the painter completes the PDF in the buffer, so it has to come before the bytes are
    // returned.
    painter.end();
    return bytes;
}

void benchmarkFloor(benchmark::State& state, const Make& make)
{
    const ReportFonts fonts = ReportFonts::load();
    const ReportBuilder builder(large->book, fonts, AppLocalizations::of(), 1);
    // The report is built once, outside the timing, only to supply its texts and page layout; the
    // loop times the plain tables alone.
    const std::unique_ptr<ReportDocument> document = make(builder);
    const QList<QList<QStringList>> tables = cellTexts(*document);
    const QPageLayout layout = document->pageLayout();
    int cells = 0;
    for (const auto& rows : tables)
        cells += int(rows.size() * rows.first().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(plainTables(tables, layout, fonts.family).size());
    state.counters["cells"] = cells;
}

const Make classOverview = [](const ReportBuilder& b) { return b.classOverview(Term::finalTerm); };
// The global is read when the function is called, not when it is defined, as it is still null
// during static initialisation.
const Make examResults = [](const ReportBuilder& b) { return b.examResults(*large->pointsExam); };
const Make studentReport = [](const ReportBuilder& b) { return b.studentReport(*large->student); };

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv, []() -> std::unique_ptr<LargeReports> {
        auto data = std::make_unique<LargeReports>();
        for (const Exam& exam : data->book->exams()) {
            if (exam.mode == GradingMode::points && exam.totalPoints) {
                data->pointsExam = &exam;
                break;
            }
        }
        data->student = &data->book->students().first();
        // Without a points exam the setup gives up before anything is registered.
        if (!data->pointsExam)
            return nullptr;
        large = data.get();
        benchmark::RegisterBenchmark("Report/ClassOverview", [](benchmark::State& s) {
            benchmarkReport(s, classOverview);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Floor/ClassOverview", [](benchmark::State& s) {
            benchmarkFloor(s, classOverview);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Report/ExamResults", [](benchmark::State& s) {
            benchmarkReport(s, examResults);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Floor/ExamResults", [](benchmark::State& s) {
            benchmarkFloor(s, examResults);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Report/StudentReport", [](benchmark::State& s) {
            benchmarkReport(s, studentReport);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Floor/StudentReport", [](benchmark::State& s) {
            benchmarkFloor(s, studentReport);
        })->Unit(benchmark::kMillisecond);
        return data;
    });
}
