// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/reports/report_document.h"
#include "features/reports/report_fonts.h"
#include "ui/theme/theme.h"

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QSet>
#include <QStringList>
#include <QTextCursor>

#include <memory>

class QPdfWriter;
class QTextDocument;
class QTextTable;

namespace kladdora {

// Writes the blocks of a report from the top down into one flowing document
// on A4 paper with margins of 36 points: texts with size, weight and colour,
// fixed spaces and text tables. All sizes are PDF points. The document's
// base style is 12 points, black, in the report fonts.
//
// Tables: a bold header row on a light fill that is repeated at the top of
// every page the table continues on; 9-point cells padded 4 points left and
// right and 3 points above and below, centred vertically; a 0.5-point
// grey rule under every row and no other lines (the report colours of the
// theme). A table spans the text width, its columns shared by their
// weights, or by their natural widths when no weights are given.
//
// No word is broken inside: where a word (or a whole cell of a column kept
// on one line) is wider than its weighted column, columns with room to spare
// give the width it lacks; what no column can spare is taken by setting that
// cell's text smaller, down to `kSmallestCellText`. Only a word too wide even
// then (a single word of half a page) is broken.
//
// Nothing here touches the GUI: a writer may run on a worker thread.
class ReportWriter {
public:
    ReportWriter(const ReportFonts& fonts, QPageLayout::Orientation orientation);
    ~ReportWriter();

    static constexpr double kMargin = 36;
    static constexpr double kCellText = 9;
    static constexpr double kSmallestCellText = 6;
    static inline const QColor kGrey {113, 113, 122};

    struct Text {
        QString text;
        double size = 12;
        bool bold = false;
        QColor colour = theme::color::reportText;
    };

    // Fixed space before the next block; spaces add up.
    void space(double points);
    // One left-aligned paragraph.
    void text(const Text& text);

    struct Table {
        QStringList headers;
        QList<QStringList> rows;
        // The indices of the columns whose cells are centred.
        QSet<int> centred;
        // One weight per column, or none for natural widths.
        QList<double> weights;
        // The indices of the columns whose cells stay on one line (names);
        // in the others a cell may wrap between its words.
        QSet<int> unbroken;
    };
    void table(const Table& table);

    // Lays the document out and hands it over; the writer is spent.
    std::unique_ptr<ReportDocument> finish();

private:
    struct FittedColumns;
    FittedColumns fitColumns(const Table& table) const;
    void takeSpaceAfterTable();
    void startBlock(const QTextBlockFormat& format, const QTextCharFormat& charFormat);
    QTextCharFormat charFormat(double size, bool bold, const QColor& colour) const;

    ReportFonts fonts_;
    QPageLayout layout_;
    std::unique_ptr<QTextDocument> document_;
    std::unique_ptr<QPdfWriter> reference_;
    QTextCursor cursor_;
    // The cursor's block holds nothing yet and takes the next paragraph.
    bool blockFree_ = true;
    double pendingSpace_ = 0;
    // The table just written, while nothing follows it yet.
    QTextTable* lastTable_ = nullptr;
};

} // namespace kladdora
