// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/confirm_dialog.h"

#include "ui/framework/modal_result.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

// Turns a yes-or-no question into a future by opening a two-button dialog and translating its
// result code. The `destructive` flag decides in the constructor which button is the default, and
// showEvent reads that choice back to place the focus, so Enter and the initial focus agree.
QFuture<bool> confirm(
    QWidget* context, const QString& title, const QString& description, const QString& confirmLabel, bool destructive)
{
    // A null `context` is allowed and gives a dialog without a parent.
    auto* dialog
        = new ConfirmDialog(title, description, confirmLabel, destructive, context ? context->window() : nullptr);
    return openModal<bool>(
        dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

ConfirmDialog::ConfirmDialog(
    const QString& title, const QString& description, const QString& confirmLabel, bool destructive, QWidget* parent)
    : AppDialog(title, parent)
{
    // Replaces the object name that the base constructor has just set.
    setObjectName(QStringLiteral("confirmDialog"));

    description_ = new QLabel(description);
    description_->setObjectName(QStringLiteral("confirmDescription"));
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    theme::setTextStyle(description_, theme::TextStyle::muted);
    contentLayout()->addWidget(description_);

    const auto& l10n = AppLocalizations::of();
    // A destructive step is never taken by an Enter pressed out of habit:
    // there "Abbrechen" is the default button and has the focus.
    cancel_ = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject, destructive);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Gets the opposite default flag to the cancel button, so exactly one of the two is the
    // default.
    confirm_ = addButton(confirmLabel, destructive ? theme::ButtonKind::destructive : theme::ButtonKind::primary,
        &QDialog::accept, !destructive);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
}

void ConfirmDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; the focus then stays where the user left it.
    if (!event->spontaneous())
        (cancel_->isDefault() ? cancel_ : confirm_)->setFocus(Qt::OtherFocusReason);
}

} // namespace kladdora
