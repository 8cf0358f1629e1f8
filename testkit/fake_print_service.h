// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A print service for tests: it prints at once, into PDF bytes instead of
// onto paper, and remembers every job it was given.
//
//   testkit::PrintServiceScope printing;        // registered until the end of the scope
//   printing->cancelNext();                     // the next job is cancelled in the dialog
//   printing->failNext("Printer on fire");      // or fails
//   …
//   EXPECT_EQ(printing->jobs().first().jobName, "Übersicht_7b.pdf");
//   pdfText(printing->jobs().first().pdf);      // the printed pages

#include "ui/platform/print_service.h"

#include <QBuffer>
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPdfWriter>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <exception>
#include <memory>
#include <stdexcept>

namespace kladdora::testkit {

class FakePrintService : public PrintService {
public:
    // Printed at a resolution of its own: a document must not depend on
    // the device's.
    static constexpr int kResolution = 300;

    struct Job {
        QString jobName;
        QPointer<QWidget> parent;
        // The pages as printed; empty for a cancelled or failed job.
        QByteArray pdf;
    };

    // The next job ends as if the user cancelled the print dialog.
    void cancelNext() { next_ = Outcome::cancel; }
    // The next job fails with `message`.
    void failNext(const std::string& message)
    {
        next_ = Outcome::fail;
        failure_ = message;
    }

    const QList<Job>& jobs() const { return jobs_; }

    QFuture<bool> print(
        QWidget* parent, const QString& jobName, std::shared_ptr<const PrintableDocument> document) override
    {
        const Outcome outcome = next_;
        next_ = Outcome::print;
        jobs_.append({jobName, parent, {}});
        QPromise<bool> promise;
        promise.start();
        switch (outcome) {
        case Outcome::cancel:
            promise.addResult(false);
            break;
        case Outcome::fail:
            promise.setException(std::make_exception_ptr(std::runtime_error(failure_)));
            break;
        case Outcome::print:
            try {
                jobs_.last().pdf = paint(*document);
                promise.addResult(true);
            } catch (...) {
                promise.setException(std::current_exception());
            }
            break;
        }
        promise.finish();
        return promise.future();
    }

private:
    enum class Outcome { print, cancel, fail };

    static QByteArray paint(const PrintableDocument& document)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(kResolution);
            writer.setPageLayout(document.pageLayout());
            document.paint(writer);
        }
        return bytes;
    }

    Outcome next_ = Outcome::print;
    std::string failure_;
    QList<Job> jobs_;
};

// Registers a FakePrintService for as long as it lives; whatever was
// registered before comes back afterwards.
class PrintServiceScope {
public:
    PrintServiceScope() { setPrintService(fake_); }
    ~PrintServiceScope() { setPrintService(previous_); }
    PrintServiceScope(const PrintServiceScope&) = delete;
    PrintServiceScope& operator=(const PrintServiceScope&) = delete;

    FakePrintService* operator->() const { return fake_.get(); }
    FakePrintService& operator*() const { return *fake_; }

private:
    std::shared_ptr<PrintService> previous_ = printService();
    std::shared_ptr<FakePrintService> fake_ = std::make_shared<FakePrintService>();
};

} // namespace kladdora::testkit
