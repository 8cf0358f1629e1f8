// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_dialog.h"

#include "data/errors.h"
#include "data/providers/app_state.h"
#include "data/providers/average_decimals_setting.h"
#include "data/providers/data_providers.h"
#include "data/storage/atomic_file.h"
#include "data/storage/preferences.h"
#include "features/reports/report_builder.h"
#include "features/reports/report_document.h"
#include "features/reports/report_file_name.h"
#include "features/reports/report_fonts.h"
#include "l10n/app_localizations.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/print_service.h"
#include "ui/theme/icons.h"
#include "ui/widgets/selection_box.h"
#include "ui/widgets/toast.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace kladdora {

namespace {

const QString kPdfExtension = QStringLiteral(".pdf");

// What making a report needs besides the gradebook; read on the UI thread,
// handed to the worker by value.
struct RenderInput {
    ReportRequest request;
    Term term = Term::finalTerm;
    int averageDecimals = 1;
};

// The term chosen now (the class overview's; the other reports span the
// whole year) and the decimals of averages on screen.
RenderInput renderInput(const ReportRequest& request, const QComboBox* term, const AppState& state)
{
    return {request, term ? Term(term->currentData().toInt()) : Term::finalTerm, state.averageDecimals().value()};
}

// Runs on a worker: the fonts are read and the pages laid out there.
std::unique_ptr<ReportDocument> makeReport(const GradebookPtr& book, const RenderInput& input)
{
    if (!book)
        throw RowMissingError(RowMissingError::Row::schoolClass, "Class not found");
    const Exam* exam = nullptr;
    const Student* student = nullptr;
    switch (input.request.kind) {
    case ReportRequest::Kind::classOverview:
        break;
    case ReportRequest::Kind::examResults:
        exam = book->exam(input.request.itemId);
        if (!exam)
            throw RowMissingError(RowMissingError::Row::exam, "Exam not found");
        break;
    case ReportRequest::Kind::studentReport:
        student = book->student(input.request.itemId);
        if (!student)
            throw RowMissingError(RowMissingError::Row::student, "Student not found");
        break;
    }
    const ReportBuilder builder(book, ReportFonts::load(), AppLocalizations::of(), input.averageDecimals);
    if (exam)
        return builder.examResults(*exam);
    if (student)
        return builder.studentReport(*student);
    return builder.classOverview(input.term);
}

// The chosen path with ".pdf" appended unless it already ends so, in any
// case ("Bericht.PDF" stays).
QString withPdfExtension(const QString& path)
{
    return path.endsWith(kPdfExtension, Qt::CaseInsensitive) ? path : path + kPdfExtension;
}

// The live gradebook's current value: at once when it has one, else the
// next value it delivers once it is done loading. Fails with the value's
// error. Cancelled when `context` or the live value goes away first.
QFuture<GradebookPtr> currentGradebook(LiveValue<GradebookPtr>* live, QObject* context)
{
    const auto settle = [](const AsyncValue<GradebookPtr>& value, QPromise<GradebookPtr>& promise) {
        if (value.hasData())
            promise.addResult(value.value());
        else
            promise.setException(value.errorObject()
                    ? value.errorObject()
                    : std::make_exception_ptr(StateError(value.errorMessage().toStdString())));
        promise.finish();
    };
    if (!live->value().isLoading()) {
        QPromise<GradebookPtr> promise;
        promise.start();
        settle(live->value(), promise);
        return promise.future();
    }
    // The promise lives in the connection: when the connection goes with
    // the context or the value, the promise is destroyed and cancels.
    auto promise = std::make_shared<QPromise<GradebookPtr>>();
    promise->start();
    QFuture<GradebookPtr> future = promise->future();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(live, &LiveValueBase::changed, context, [live, promise, connection, settle] {
        if (live->value().isLoading() || promise->future().isFinished())
            return;
        settle(live->value(), *promise);
        QObject::disconnect(*connection);
    });
    return future;
}

// Calls `work` with the gradebook on a worker thread once `book` has it.
// The result (or the failure of either step) is the returned future's.
template <typename Work> auto onWorker(QFuture<GradebookPtr> book, Work work)
{
    return book
        .then([work = std::move(work)](const GradebookPtr& gradebook) { return QtConcurrent::run(work, gradebook); })
        .unwrap();
}

void showError(QWidget* context, const QString& text)
{
    showToast(context, text, true);
}

} // namespace

ReportDialog::ReportDialog(AppState& state, const ReportRequest& request, QWidget* parent)
    : AppDialog(QStringLiteral("Bericht"), parent)
    , state_(state)
    , request_(request)
    , fileName_(reportFileName(request.fileNameParts) + kPdfExtension)
{
    setObjectName(QStringLiteral("reportDialog"));

    auto* description = new QLabel(QStringLiteral("Den Bericht drucken oder als PDF-Datei speichern."));
    description->setObjectName(QStringLiteral("reportDescription"));
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    theme::setTextStyle(description, theme::TextStyle::muted);

    QVBoxLayout* content = contentLayout();
    content->setSpacing(0);
    content->addWidget(description);

    if (request.kind == ReportRequest::Kind::classOverview) {
        term_ = new SelectionBox;
        term_->setObjectName(QStringLiteral("reportTermSelect"));
        term_->setAccessibleName(QStringLiteral("Zeitraum"));
        term_->addItem(QStringLiteral("Halbjahresnote"), int(Term::midterm));
        term_->addItem(QStringLiteral("Jahresnote"), int(Term::finalTerm));
        term_->setCurrentIndex(term_->findData(int(Term::finalTerm)));
        content->addSpacing(16);
        content->addWidget(term_);
    }
    content->addSpacing(16);

    // Keeps its room while hidden, so the dialog does not change its height
    // when work starts.
    busy_ = new QProgressBar;
    busy_->setObjectName(QStringLiteral("reportBusy"));
    busy_->setAccessibleName(QStringLiteral("Bericht wird erstellt"));
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    QSizePolicy policy = busy_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    busy_->setSizePolicy(policy);
    busy_->hide();
    content->addWidget(busy_);

    print_ = addButton(QStringLiteral("Drucken"), theme::ButtonKind::outlined, [this] { print(); });
    print_->setObjectName(QStringLiteral("reportPrintButton"));
    print_->setIcon(icons::withTextGap(icons::printer(theme::color::text)));
    print_->setIconSize(icons::buttonIconSize());

    save_ = addButton(
        QStringLiteral("Als PDF speichern"), theme::ButtonKind::primary, [this] { save(); }, true);
    save_->setObjectName(QStringLiteral("reportSaveButton"));
    save_->setIcon(icons::withTextGap(icons::download(theme::color::primaryText)));
    save_->setIconSize(icons::buttonIconSize());
}

void ReportDialog::save()
{
    if (phase_ != Phase::idle)
        return;
    const auto dialogs = fileDialogs();
    if (!dialogs) {
        showError(this, fileDialogsUnavailableText());
        return;
    }
    setPhase(Phase::asking);
    const auto chosen = runGuarded(this, [&] {
        return dialogs->saveFile(this, QStringLiteral("Bericht speichern"),
            QDir(startFolder(state_.preferences().get(), FileKind::report)).filePath(fileName_),
            QStringLiteral("PDF-Dokument"), {"*.pdf"});
    });
    whenDone(this, chosen, [this](const std::optional<std::optional<QString>>& path) {
        setPhase(Phase::idle);
        if (path && *path) {
            rememberFolder(state_.preferences().get(), FileKind::report, **path);
            write(withPdfExtension(**path));
        }
    });
}

void ReportDialog::write(const QString& path)
{
    setPhase(Phase::working);
    const RenderInput input = renderInput(request_, term_, state_);
    const auto written = runGuarded(
        this,
        [&] {
            return onWorker(currentGradebook(state_.data().gradebook(request_.classId), this),
                [input, path](
                    const GradebookPtr& book) { writeFileAtomically(path, makeReport(book, input)->toPdf()); });
        },
        QStringLiteral("PDF gespeichert"));
    whenDone(this, written, [this](bool done) {
        setPhase(Phase::idle);
        if (done)
            accept();
    });
}

void ReportDialog::print()
{
    if (phase_ != Phase::idle)
        return;
    const auto service = printService();
    if (!service) {
        showError(this, printServiceUnavailableText());
        return;
    }
    setPhase(Phase::working);
    const auto rendered = runGuarded(this, [this] { return render(); });
    whenDone(this, rendered, [this, service](const std::optional<std::shared_ptr<ReportDocument>>& document) {
        if (!document) {
            setPhase(Phase::idle);
            return;
        }
        // The print dialog is modal over this one; a cancelled job is no
        // failure and a finished one needs no notice.
        setPhase(Phase::asking);
        const auto printed = runGuarded(this, [&] { return service->print(this, fileName_, *document); });
        whenDone(this, printed, [this](const std::optional<bool>&) { setPhase(Phase::idle); });
    });
}

QFuture<std::shared_ptr<ReportDocument>> ReportDialog::render()
{
    const RenderInput input = renderInput(request_, term_, state_);
    QThread* ui = thread();
    return onWorker(
        currentGradebook(state_.data().gradebook(request_.classId), this), [input, ui](const GradebookPtr& book) {
            std::shared_ptr<ReportDocument> document = makeReport(book, input);
            // The printer draws it on the UI thread, where it is destroyed too.
            document->moveToThread(ui);
            return document;
        });
}

void ReportDialog::setPhase(Phase phase)
{
    phase_ = phase;
    busy_->setVisible(phase == Phase::working);
    // Behind an open file or print dialog the actions wait as well.
    print_->setEnabled(phase == Phase::idle);
    save_->setEnabled(phase == Phase::idle);
}

void showReportDialog(AppState& state, QWidget* parent, const ReportRequest& request)
{
    auto* dialog = new ReportDialog(state, request, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kladdora
