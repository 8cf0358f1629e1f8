// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_document.h"

#include "ui/theme/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QThread>

#include <stdexcept>

namespace kladdora {

// Draws an already laid-out text document page by page onto a paged device, be it a printer or the
// PDF writer that toPdf sets up. Both outputs run through paint, which only scales and shifts the
// finished layout and never computes a new one. The reference device is owned alongside the
// document because the layout depends on it, so the two are moved between threads together and
// destroyed in a fixed order.
ReportDocument::ReportDocument(
    std::unique_ptr<QTextDocument> document, std::unique_ptr<QPdfWriter> reference, const QPageLayout& layout)
    : document_(std::move(document))
    , reference_(std::move(reference))
    , layout_(layout)
{
}

ReportDocument::~ReportDocument()
{
    // The layout refers to the reference device: the document goes first.
    document_.reset();
}

int ReportDocument::pageCount() const
{
    return document_->pageCount();
}

void ReportDocument::paint(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Cannot draw on the output device");

    // The document's pages span the whole paper; the device puts its origin
    // at the corner of its printable area, inside its margins.
    const QRect printable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Converts layout dots to device dots: a 600 dpi printer gives 0.5, while the PDF writer at
    // kResolution gives 1.
    const qreal scaleX = qreal(device.logicalDpiX()) / kResolution;
    const qreal scaleY = qreal(device.logicalDpiY()) / kResolution;
    const QSizeF page = document_->pageSize();
    QAbstractTextDocumentLayout* layout = document_->documentLayout();

    const int pages = document_->pageCount();
    for (int i = 0; i < pages; ++i) {
        // The device already starts on its first page, so a new one is requested only between
        // pages.
        if (i > 0 && !device.newPage())
            throw std::runtime_error("Cannot start a new page on the output device");
        painter.save();
        // This shift is in device pixels and must come before the scaling; the page offset below
        // is in layout units and must come after it.
        painter.translate(-printable.topLeft());
        painter.scale(scaleX, scaleY);
        // Pages lie below one another in the document, so page i starts at i times the page
        // height. Clipping to it keeps neighbouring pages out.
        const QRectF pageRect(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -pageRect.top());
        painter.setClipRect(pageRect);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = pageRect;
        context.palette.setColor(QPalette::Text, theme::color::reportText);
        layout->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        throw std::runtime_error("Cannot finish the output");
}

QByteArray ReportDocument::toPdf() const
{
    QByteArray bytes;
    {
        // The inner block destroys the writer and then the buffer before the bytes are examined.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageLayout(layout_);
        writer.setCreator(QStringLiteral("Kladdora"));
        paint(writer);
    }
    if (bytes.isEmpty())
        throw std::runtime_error("The PDF could not be written");
    return bytes;
}

void ReportDocument::moveToThread(QThread* thread)
{
    // Qt requires this call to come from the thread the objects currently belong to.
    document_->moveToThread(thread);
    reference_->moveToThread(thread);
}

} // namespace kladdora
