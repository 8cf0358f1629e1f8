// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/exam_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

ExamDialog::ExamDialog(Mode mode, const QString& initialName, const QDate& initialDate, QWidget* parent)
    : AppDialog(mode == Mode::edit ? QStringLiteral("Prüfung bearbeiten") : QStringLiteral("Neue Prüfung"), parent)
{
    setObjectName(QStringLiteral("examDialog"));
    const auto& l10n = AppLocalizations::of();

    name_ = addNameField(initialName, QStringLiteral("examName"));

    // A caller without a date can pass an invalid one; the field then starts at today.
    date_ = new QDateEdit(initialDate.isValid() ? initialDate : QDate::currentDate());
    date_->setObjectName(QStringLiteral("examDate"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));

    QVBoxLayout* content = contentLayout();
    content->addSpacing(12);
    content->addWidget(fieldLabel(QStringLiteral("Datum"), date_));
    content->addSpacing(6);
    content->addWidget(date_);

    // Rejecting leaves result_ empty, which is how askExam's caller recognises a cancelled dialog.
    auto* cancel = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter in the name field (or anywhere else in the form) confirms.
    auto* confirm = addButton(
        mode == Mode::edit ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm->setObjectName(QStringLiteral("confirmButton"));
}

void ExamDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving them out keeps the user's cursor and selection where they were.
    if (!event->spontaneous()) {
        name_.input->setFocus(Qt::OtherFocusReason);
        name_.input->selectAll();
    }
}

void ExamDialog::submit()
{
    const auto name = requireName(name_);
    if (!name)
        return;
    // Must be stored before accept(), because closing the dialog is what makes askExam read the
    // result.
    result_ = ExamFormResult {*name, date_->date()};
    accept();
}

QFuture<std::optional<ExamFormResult>> askExam(
    QWidget* context, ExamDialog::Mode mode, const QString& initialName, const QDate& initialDate)
{
    auto* dialog = new ExamDialog(mode, initialName, initialDate, context ? context->window() : nullptr);
    // The dialog's result code can be ignored, since formResult() holds a value only after a
    // successful submit(). The last argument is the answer when the dialog disappears without
    // finishing.
    return openModal<std::optional<ExamFormResult>>(
        dialog, [dialog](int) { return dialog->formResult(); }, std::nullopt);
}

} // namespace kladdora
