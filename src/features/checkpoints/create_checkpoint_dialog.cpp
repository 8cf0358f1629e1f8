// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/create_checkpoint_dialog.h"

#include "l10n/app_localizations.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

// Builds a small form with one line of text whose two buttons only set the dialog's result code;
// enteredLabel turns that code and the text into the answer.
CreateCheckpointDialog::CreateCheckpointDialog(QWidget* parent)
    : AppDialog(QStringLiteral("Sicherungspunkt erstellen"), parent)
{
    setObjectName(QStringLiteral("createCheckpointDialog"));

    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("checkpointLabel"));
    input_->setPlaceholderText(QStringLiteral("Bezeichnung (optional)"));
    input_->setAccessibleName(QStringLiteral("Bezeichnung (optional)"));
    contentLayout()->addWidget(input_);

    cancel_ = addButton(AppLocalizations::of().cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // The default button: Enter in the input lands here.
    confirm_ = addButton(QStringLiteral("Anlegen"), theme::ButtonKind::primary, &QDialog::accept, true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
}

std::optional<QString> CreateCheckpointDialog::enteredLabel() const
{
    // Cancelling gives no value, while accepting an empty input gives an empty string, so a caller
    // can tell "no checkpoint" from "checkpoint without a label".
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return input_->text();
}

void CreateCheckpointDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns; focus then stays where the user left it.
    if (!event->spontaneous())
        input_->setFocus(Qt::OtherFocusReason);
}

} // namespace kladdora
