// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/prompt_text_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

// Opens a one-line prompt and turns its result code into an optional text. Confirming runs
// submit(), which either stores the trimmed text and accepts, or shows the hint line and stays
// open. Closing passes through done(), which drops the stored text unless the dialog was accepted,
// so the function given to openModal() reads submitted() rather than the input.
QFuture<std::optional<QString>> promptText(QWidget* context, const QString& title, const QString& label,
    const QString& confirmLabel, const std::optional<QString>& initial, const std::optional<QString>& placeholder,
    const std::optional<QString>& emptyText)
{
    auto* dialog = new PromptTextDialog(
        title, label, confirmLabel, initial, placeholder, context ? context->window() : nullptr, emptyText);
    // The pointer turns null if the dialog is destroyed before the result is read; the answer is
    // then none.
    QPointer<PromptTextDialog> guard(dialog);
    return openModal<std::optional<QString>>(
        dialog,
        [guard](int code) -> std::optional<QString> {
            if (code != QDialog::Accepted || !guard)
                return std::nullopt;
            return guard->submitted();
        },
        std::nullopt);
}

PromptTextDialog::PromptTextDialog(const QString& title, const QString& label, const QString& confirmLabel,
    const std::optional<QString>& initial, const std::optional<QString>& placeholder, QWidget* parent,
    const std::optional<QString>& emptyText)
    : AppDialog(title, parent)
{
    setObjectName(QStringLiteral("promptTextDialog"));
    const auto& l10n = AppLocalizations::of();

    label_ = new QLabel(label);
    label_->setObjectName(QStringLiteral("promptLabel"));
    // Plain text keeps markup characters in the caller's wording from being interpreted.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);

    input_ = new QLineEdit(initial.value_or(QString()));
    input_->setObjectName(QStringLiteral("promptInput"));
    if (placeholder)
        input_->setPlaceholderText(*placeholder);
    label_->setBuddy(input_);

    emptyLine_ = new QLabel(emptyText.value_or(l10n.nameRequired()));
    emptyLine_->setObjectName(QStringLiteral("emptyTextLine"));
    emptyLine_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(emptyLine_, theme::TextStyle::small);
    theme::setDestructive(emptyLine_);
    // Hidden explicitly, the line stays hidden when the dialog is shown and takes no room in the
    // layout until submit() shows it.
    emptyLine_->setVisible(false);

    contentLayout()->setSpacing(6);
    contentLayout()->addWidget(label_);
    contentLayout()->addWidget(input_);
    contentLayout()->addWidget(emptyLine_);

    cancel_ = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // The default button: Enter in the input lands here.
    confirm_ = addButton(
        confirmLabel, theme::ButtonKind::primary, [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
}

void PromptTextDialog::submit()
{
    // " 5a " is submitted as "5a", while three spaces become empty and are refused.
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) {
        emptyText_ = true;
        emptyLine_->setVisible(true);
        input_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stored before accept(), because that leads to done(), which clears the input.
    submitted_ = text;
    accept();
}

void PromptTextDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Selecting everything then would let the next key replace what was already typed.
    if (!event->spontaneous()) {
        input_->setFocus(Qt::OtherFocusReason);
        input_->selectAll();
    }
}

void PromptTextDialog::done(int result)
{
    // What was typed does not outlive the dialog.
    if (result != QDialog::Accepted)
        submitted_.reset();
    // An accepted text is already held in `submitted_`, so clearing the input does not lose it.
    input_->clear();
    AppDialog::done(result);
}

} // namespace kladdora
