// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/platform/print_service.h"

namespace kladdora {

// The platform's printing through QPrinter and QPrintDialog. The print
// dialog is window-modal over the window of the given parent and opened
// with open(), so nothing waits for the answer. The printer takes the
// document's page layout both before the dialog (so it proposes the
// document's paper) and again after it: the report keeps its own format
// whatever paper was picked there. The pages are drawn on the UI thread
// once the dialog was accepted; the dialog is named "platformPrintDialog".
class QtPrintService : public PrintService {
public:
    QFuture<bool> print(
        QWidget* parent, const QString& jobName, std::shared_ptr<const PrintableDocument> document) override;
};

} // namespace kladdora
