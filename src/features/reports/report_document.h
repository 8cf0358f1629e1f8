// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/platform/print_service.h"

#include <QByteArray>
#include <QPageLayout>

#include <memory>

class QPdfWriter;
class QTextDocument;

namespace kladdora {

// A finished report: a text document laid out page by page for its paper,
// which draws the same pages into a PDF file and onto a printer.
//
// The layout is computed once, against a reference device of `kResolution`
// dots per inch; every output draws those pages, scaled to its own
// resolution, so the printed pages are the saved ones line for line.
//
// Built on any thread (see `ReportWriter`); use it from one thread at a time.
// `moveToThread` hands it to the thread that prints or destroys it.
class ReportDocument : public PrintableDocument {
public:
    static constexpr int kResolution = 1200;

    // Takes over `document`, laid out for `layout` against `reference`.
    ReportDocument(
        std::unique_ptr<QTextDocument> document, std::unique_ptr<QPdfWriter> reference, const QPageLayout& layout);
    ~ReportDocument() override;

    QPageLayout pageLayout() const override { return layout_; }
    int pageCount() const override;
    void paint(QPagedPaintDevice& device) const override;

    // The pages as a PDF file. Throws std::runtime_error when the PDF cannot
    // be drawn.
    QByteArray toPdf() const;

    // The laid-out text document the pages are drawn from.
    const QTextDocument& textDocument() const { return *document_; }

    void moveToThread(QThread* thread);

private:
    std::unique_ptr<QTextDocument> document_;
    std::unique_ptr<QPdfWriter> reference_;
    QPageLayout layout_;
};

} // namespace kladdora
