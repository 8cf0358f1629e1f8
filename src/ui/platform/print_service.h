// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The platform's print service. A document that can be printed brings its
// own page format and draws itself onto any paged device, so the pages on
// paper are the pages of the saved PDF: both come from one drawing.
//
// Registration works as for the file dialogs: the host registers the native
// service before the first window appears, tests register a fake. Without a
// registration `printService()` is null and the caller says so
// (`printServiceUnavailableText()`).

#include <QFuture>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QWidget;

namespace kladdora {

// A finished, paginated document.
class PrintableDocument {
public:
    virtual ~PrintableDocument() = default;

    // The paper, orientation and margins the document was laid out for.
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    // Draws every page onto `device`, starting on its current page and
    // beginning a new one for each further page. The device's page layout
    // must be `pageLayout()`; its resolution may be any. Throws a
    // std::runtime_error when the device cannot be painted on.
    virtual void paint(QPagedPaintDevice& device) const = 0;
};

class PrintService {
public:
    virtual ~PrintService() = default;

    // Shows the system's print dialog, modal over the window of `parent`,
    // without blocking, and prints `document` under the job name `jobName`
    // in the document's own page format. The future finishes with true once
    // the pages went to the printer, with false when the user cancelled, and
    // with an exception when printing failed.
    virtual QFuture<bool> print(
        QWidget* parent, const QString& jobName, std::shared_ptr<const PrintableDocument> document)
        = 0;
};

// Registers the service every later `printService()` call answers, for the
// whole process; null removes the registration. Call on the UI thread.
void setPrintService(std::shared_ptr<PrintService> service);

// The registered service, or null when none is registered.
std::shared_ptr<PrintService> printService();

// The failure text for a caller that finds no service registered.
QString printServiceUnavailableText();

} // namespace kladdora
