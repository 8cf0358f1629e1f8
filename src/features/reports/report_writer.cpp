// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_writer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace kladdora {

namespace {

// Lengths in text formats are given in pixels of 1/96 inch and scaled to the
// device; font sizes are points already.
constexpr double kUnitsPerPoint = 96.0 / 72.0;
double units(double points)
{
    return points * kUnitsPerPoint;
}

// Left and right of a cell's text.
constexpr double kCellPadding = 4;

// A measured width with room for the rounding of the layout.
double withTolerance(double width)
{
    return width * 1.01 + 0.5;
}

// The pieces of a cell's text that the layout keeps on one line: its words,
// and in a compound the parts after each hyphen (the line may break there,
// the hyphen staying visible).
QStringList unbreakableParts(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)(?=\\p{L})"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

// Gives columns that lack width what others can spare: each lacking column
// gets its share of what moves in proportion to what it lacks, each column
// with room to spare gives in proportion to what it spares.
QList<double> shareWidth(const QList<double>& weighted, const QList<double>& needed)
{
    double lacking = 0;
    double spare = 0;
    for (qsizetype i = 0; i < weighted.size(); ++i) {
        lacking += std::max(0.0, needed.at(i) - weighted.at(i));
        spare += std::max(0.0, weighted.at(i) - needed.at(i));
    }
    const double moved = std::min(lacking, spare);
    if (moved <= 0)
        return weighted;
    QList<double> widths;
    for (qsizetype i = 0; i < weighted.size(); ++i) {
        const double difference = needed.at(i) - weighted.at(i);
        widths.append(weighted.at(i) + moved * difference / (difference > 0 ? lacking : spare));
    }
    return widths;
}

} // namespace

// The column widths of a table and the text size of each of its cells.
struct ReportWriter::FittedColumns {
    QList<QTextLength> widths;
    // Row by row, the header row first.
    QList<QList<double>> sizes;
};

ReportWriter::ReportWriter(const ReportFonts& fonts, QPageLayout::Orientation orientation)
    : fonts_(fonts)
    , layout_(QPageSize(QPageSize::A4), orientation, QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point)
    , document_(std::make_unique<QTextDocument>())
    , reference_(std::make_unique<QPdfWriter>(QString()))
{
    reference_->setResolution(ReportDocument::kResolution);
    reference_->setPageLayout(layout_);

    document_->setUndoRedoEnabled(false);
    document_->setUseDesignMetrics(true);
    document_->documentLayout()->setPaintDevice(reference_.get());
    QFont base(fonts_.family);
    base.setPointSizeF(12);
    base.setWeight(QFont::Normal);
    document_->setDefaultFont(base);
    document_->setDocumentMargin(units(kMargin));
    document_->setPageSize(layout_.fullRectPixels(ReportDocument::kResolution).size());

    cursor_ = QTextCursor(document_.get());
    // Everything is written in one edit: the layout runs once, at the end.
    cursor_.beginEditBlock();
}

ReportWriter::~ReportWriter() = default;

QTextCharFormat ReportWriter::charFormat(double size, bool bold, const QColor& colour) const
{
    QTextCharFormat format;
    format.setFontFamilies({fonts_.family});
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    return format;
}

void ReportWriter::space(double points)
{
    pendingSpace_ += points;
}

void ReportWriter::startBlock(const QTextBlockFormat& format, const QTextCharFormat& charFormat)
{
    if (blockFree_) {
        cursor_.setBlockFormat(format);
        cursor_.setBlockCharFormat(charFormat);
        lastTable_ = nullptr;
    } else {
        cursor_.insertBlock(format, charFormat);
    }
    blockFree_ = false;
}

void ReportWriter::takeSpaceAfterTable()
{
    // A block's top margin is not applied below a table: the space goes
    // under the table instead.
    if (blockFree_ && lastTable_ && pendingSpace_ > 0) {
        QTextTableFormat format = lastTable_->format();
        format.setBottomMargin(format.bottomMargin() + units(pendingSpace_));
        lastTable_->setFormat(format);
        pendingSpace_ = 0;
    }
}

void ReportWriter::text(const Text& text)
{
    takeSpaceAfterTable();
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeft);
    block.setTopMargin(units(pendingSpace_));
    pendingSpace_ = 0;
    const QTextCharFormat format = charFormat(text.size, text.bold, text.colour);
    startBlock(block, format);
    cursor_.insertText(text.text, format);
}

ReportWriter::FittedColumns ReportWriter::fitColumns(const Table& table) const
{
    const qsizetype columns = table.headers.size();
    const qsizetype rows = 1 + table.rows.size();
    FittedColumns fitted;
    fitted.sizes.fill(QList<double>(columns, kCellText), rows);
    if (table.weights.size() != columns) {
        fitted.widths.fill(QTextLength(QTextLength::VariableLength, 0), columns);
        return fitted;
    }

    // What each cell needs at the regular size, in points.
    QFont font(fonts_.family);
    font.setPointSizeF(kCellText);
    font.setWeight(QFont::Normal);
    const QFontMetricsF regular(font, reference_.get());
    font.setWeight(QFont::Bold);
    const QFontMetricsF bold(font, reference_.get());
    const double pointsPerDot = 72.0 / ReportDocument::kResolution;
    QList<QList<double>> needs(rows, QList<double>(columns, 0));
    QList<double> needed(columns, 0);
    for (qsizetype row = 0; row < rows; ++row) {
        const QStringList& texts = row == 0 ? table.headers : table.rows.at(row - 1);
        const QFontMetricsF& metrics = row == 0 ? bold : regular;
        for (qsizetype column = 0; column < std::min(columns, texts.size()); ++column) {
            const QString& text = texts.at(column);
            double need = 0;
            for (const QString& part :
                table.unbroken.contains(int(column)) ? QStringList {text} : unbreakableParts(text))
                need = std::max(need, withTolerance(metrics.horizontalAdvance(part) * pointsPerDot));
            needs[row][column] = need;
            needed[column] = std::max(needed.at(column), need + 2 * kCellPadding);
        }
    }

    const double available = layout_.paintRect(QPageLayout::Point).width();
    double total = 0;
    for (double weight : table.weights)
        total += weight;
    QList<double> weighted;
    for (double weight : table.weights)
        weighted.append(total > 0 ? available * weight / total : 0);
    const QList<double> widths = shareWidth(weighted, needed);

    for (qsizetype column = 0; column < columns; ++column) {
        fitted.widths.append(QTextLength(QTextLength::PercentageLength, 100 * widths.at(column) / available));
        const double room = widths.at(column) - 2 * kCellPadding;
        for (qsizetype row = 0; row < rows; ++row) {
            const double need = needs.at(row).at(column);
            if (need > room) {
                // Tenths of a point, rounded down so the word fits.
                fitted.sizes[row][column] = std::max(kSmallestCellText, std::floor(kCellText * room / need * 10) / 10);
            }
        }
    }
    return fitted;
}

void ReportWriter::table(const Table& table)
{
    const int columns = int(table.headers.size());
    if (columns == 0)
        return;

    takeSpaceAfterTable();
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    // Cells draw their own rule; collapsing borders would only add work
    // (it costs about half the time of layout and drawing).
    format.setBorderCollapse(false);
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    format.setTopMargin(units(pendingSpace_));
    pendingSpace_ = 0;
    format.setAlignment(Qt::AlignLeft);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    const FittedColumns fitted = fitColumns(table);
    format.setColumnWidthConstraints(fitted.widths);

    // A table placed in the free block would put that block after it; an
    // empty block before the table would take a line of its own.
    if (!blockFree_)
        cursor_.insertBlock();
    const int rows = 1 + int(table.rows.size());
    QTextTable* textTable = cursor_.insertTable(rows, columns, format);

    QTextTableCellFormat cellBase;
    cellBase.setLeftPadding(units(kCellPadding));
    cellBase.setRightPadding(units(kCellPadding));
    cellBase.setTopPadding(units(3));
    cellBase.setBottomPadding(units(3));
    cellBase.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cellBase.setTopBorder(0);
    cellBase.setLeftBorder(0);
    cellBase.setRightBorder(0);
    cellBase.setBottomBorder(units(0.5));
    cellBase.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cellBase.setBottomBorderBrush(theme::color::reportRule);
    QTextTableCellFormat headerCell = cellBase;
    headerCell.setBackground(theme::color::reportHeaderFill);

    // A cell's format is the character format of the mark that opens the
    // cell, so the text's font goes into it as well (setting the first
    // block's character format would overwrite fill, padding and rules).
    const auto withText = [this](QTextTableCellFormat format, const QTextCharFormat& text) {
        format.merge(text);
        return format;
    };
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);

    for (int row = 0; row < rows; ++row) {
        const QStringList& texts = row == 0 ? table.headers : table.rows.at(row - 1);
        for (int column = 0; column < columns; ++column) {
            const QTextCharFormat text
                = charFormat(fitted.sizes.at(row).at(column), row == 0, theme::color::reportText);
            QTextTableCell cell = textTable->cellAt(row, column);
            cell.setFormat(withText(row == 0 ? headerCell : cellBase, text));
            QTextCursor at = cell.firstCursorPosition();
            at.setBlockFormat(table.centred.contains(column) ? centred : left);
            if (column < texts.size())
                at.insertText(texts.at(column), text);
        }
    }

    // The block after the table is free for what comes next; space after
    // the table becomes the table's bottom margin.
    cursor_ = textTable->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    blockFree_ = true;
    lastTable_ = textTable;
}

std::unique_ptr<ReportDocument> ReportWriter::finish()
{
    if (blockFree_) {
        // The block that follows a closing table: it holds nothing and must
        // take no height, or it could start a page of its own.
        QTextBlockFormat none;
        none.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat tiny;
        tiny.setFontPointSize(0.1);
        cursor_.setBlockFormat(none);
        cursor_.setBlockCharFormat(tiny);
    }
    // The pages are laid out here, on this thread (ending the edit does it;
    // asking for the page count makes sure the layout is complete).
    cursor_.endEditBlock();
    document_->pageCount();
    return std::make_unique<ReportDocument>(std::move(document_), std::move(reference_), layout_);
}

} // namespace kladdora
