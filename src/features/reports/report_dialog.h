// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/report_request.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>
#include <QString>

#include <memory>

class QComboBox;
class QProgressBar;
class QPushButton;

namespace kladdora {

class AppState;
class ReportDocument;

// "Bericht": prints the requested report or saves it as a PDF file. For the
// class overview the teacher first chooses the term ("Halbjahresnote" or
// "Jahresnote", the latter preselected).
//
// Each action makes the report anew from the class's gradebook as it is at
// that moment (waiting for it while it loads) with the term chosen then,
// on a worker thread; the file name is made of the request's parts.
//
//   "Als PDF speichern"  asks where to save (proposing the file name), then
//                        writes the PDF atomically: a failed write leaves an
//                        existing file as it was and no partial file behind.
//                        On success "PDF gespeichert" and the dialog closes.
//   "Drucken"            hands the report to the platform's print service;
//                        the dialog stays open.
//
// While a report is made or written the dialog is busy: an indeterminate
// bar shows. Both actions are disabled then, and while a file or print
// dialog is open over this one. Failures end in an error notice (the
// German sentence for the failure) and leave the dialog open; a cancelled file or print dialog
// ends quietly. Escape or closing the window closes the dialog, also while
// busy: the work in flight then finishes without a notice.
class ReportDialog : public AppDialog {
    Q_OBJECT
public:
    ReportDialog(AppState& state, const ReportRequest& request, QWidget* parent = nullptr);

private:
    enum class Phase {
        idle,
        asking, // a file or print dialog is open over this one
        working, // a report is made or written
    };

    void save();
    void print();
    void write(const QString& path);
    // The report of the request as the gradebook is now, made on a worker
    // and handed over to the UI thread.
    QFuture<std::shared_ptr<ReportDocument>> render();
    void setPhase(Phase phase);

    AppState& state_;
    ReportRequest request_;
    QString fileName_;
    Phase phase_ = Phase::idle;

    QComboBox* term_ = nullptr; // class overview only
    QProgressBar* busy_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
};

// Opens the report dialog for `request`, window-modal over the window of
// `parent`, without blocking; it deletes itself when closed.
void showReportDialog(AppState& state, QWidget* parent, const ReportRequest& request);

} // namespace kladdora
