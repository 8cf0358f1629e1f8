// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/qt_print_service.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>

#include <stdexcept>

namespace kladdora {

QFuture<bool> QtPrintService::print(
    QWidget* parent, const QString& jobName, std::shared_ptr<const PrintableDocument> document)
{
    if (!document)
        throw std::invalid_argument("print needs a document");

    // Shared by the dialog's connections, which go only after the dialog's
    // own destructor has run: the printer outlives the dialog that uses it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(document->pageLayout());

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto settle = [promise](bool printed) {
        if (promise->future().isFinished())
            return;
        promise->addResult(printed);
        promise->finish();
    };

    auto* dialog = new QPrintDialog(printer.get(), parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("platformPrintDialog"));
    dialog->setWindowTitle(QStringLiteral("Drucken"));
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, document, promise, settle](int code) {
        if (code != QDialog::Accepted) {
            settle(false);
            return;
        }
        try {
            // The dialog may have set another paper; the report is laid out
            // for its own.
            if (!printer->setPageLayout(document->pageLayout()))
                throw std::runtime_error("The printer does not take the document's page format");
            document->paint(*printer);
            settle(true);
        } catch (...) {
            if (!promise->future().isFinished()) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        }
    });
    // Gone with its window before an answer: nothing was printed.
    // The callable holds only the promise, so the application is its context.
    QObject::connect(dialog, &QObject::destroyed, qApp, [settle] { settle(false); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return promise->future();
}

} // namespace kladdora
