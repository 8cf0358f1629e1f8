#include "features/reports/report_writer.h"

#include <QAbstractTextDocumentLayout>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextTable>

namespace kladdora {

namespace {

// Lengths in text formats are given in pixels of 1/96 inch and scaled to the
// device; font sizes are points already.
constexpr double kUnitsPerPoint = 96.0 / 72.0;
double units(double points)
{
    return points * kUnitsPerPoint;
}

const QColor kHeaderFill(245, 245, 245);
const QColor kRule(212, 212, 216);

} // namespace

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
    QList<QTextLength> widths;
    if (table.weights.size() == columns) {
        double total = 0;
        for (double weight : table.weights)
            total += weight;
        for (double weight : table.weights)
            widths.append(QTextLength(QTextLength::PercentageLength, total > 0 ? 100 * weight / total : 0));
    } else {
        widths.fill(QTextLength(QTextLength::VariableLength, 0), columns);
    }
    format.setColumnWidthConstraints(widths);

    // A table placed in the free block would put that block after it; an
    // empty block before the table would take a line of its own.
    if (!blockFree_)
        cursor_.insertBlock();
    const int rows = 1 + int(table.rows.size());
    QTextTable* textTable = cursor_.insertTable(rows, columns, format);

    QTextTableCellFormat cellBase;
    cellBase.setLeftPadding(units(4));
    cellBase.setRightPadding(units(4));
    cellBase.setTopPadding(units(3));
    cellBase.setBottomPadding(units(3));
    cellBase.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cellBase.setTopBorder(0);
    cellBase.setLeftBorder(0);
    cellBase.setRightBorder(0);
    cellBase.setBottomBorder(units(0.5));
    cellBase.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cellBase.setBottomBorderBrush(kRule);
    QTextTableCellFormat headerCell = cellBase;
    headerCell.setBackground(kHeaderFill);

    // A cell's format is the character format of the mark that opens the
    // cell, so the text's font goes into it as well (setting the first
    // block's character format would overwrite fill, padding and rules).
    const auto withText = [this](QTextTableCellFormat format, bool bold) {
        format.merge(charFormat(9, bold, Qt::black));
        return format;
    };
    const QTextTableCellFormat headerFormat = withText(headerCell, true);
    const QTextTableCellFormat bodyFormat = withText(cellBase, false);
    const QTextCharFormat headerText = charFormat(9, true, Qt::black);
    const QTextCharFormat bodyText = charFormat(9, false, Qt::black);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);

    for (int row = 0; row < rows; ++row) {
        const QStringList& texts = row == 0 ? table.headers : table.rows.at(row - 1);
        for (int column = 0; column < columns; ++column) {
            QTextTableCell cell = textTable->cellAt(row, column);
            cell.setFormat(row == 0 ? headerFormat : bodyFormat);
            QTextCursor at = cell.firstCursorPosition();
            at.setBlockFormat(table.centred.contains(column) ? centred : left);
            if (column < texts.size())
                at.insertText(texts.at(column), row == 0 ? headerText : bodyText);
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
