// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/track_dialog.h"

#include "domain/number_text.h"
#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Asks for a track's name and weight and delivers them through a future. askTrack opens the
// dialog; the confirm button runs submit, which either stores a result and accepts, or shows one
// error and leaves the dialog open. The result stays empty until both checks pass, so cancelling
// yields none.
const QString invalidWeight = QStringLiteral("Bitte eine positive Zahl als Gewichtung eingeben.");

} // namespace

TrackDialog::TrackDialog(const std::optional<Track>& track, QWidget* parent)
    : AppDialog(track ? QStringLiteral("Bereich bearbeiten") : QStringLiteral("Bereich hinzufügen"), parent)
{
    setObjectName(QStringLiteral("trackDialog"));
    const auto& l10n = AppLocalizations::of();

    name_ = new QLineEdit(track ? track->name : QString(), this);
    name_->setObjectName(QStringLiteral("trackName"));
    name_->setPlaceholderText(QStringLiteral("z. B. Schriftlich"));
    // The fields span the dialog's width, so it keeps its size.
    name_->setMinimumWidth(kDefaultWidth - 2 * 24);

    weight_ = new QLineEdit(formatWeight(track ? track->weight : 1.0), this);
    weight_->setObjectName(QStringLiteral("trackWeight"));
    weight_->setPlaceholderText(QStringLiteral("z. B. 2"));

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("trackError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    theme::setTextStyle(error_, theme::TextStyle::small);
    theme::setDestructive(error_);
    error_->setVisible(false);

    QLabel* nameLabel = fieldLabel(QStringLiteral("Name des Bereichs"), name_);
    QLabel* weightLabel = fieldLabel(QStringLiteral("Gewichtung"), weight_);
    // Screen readers get the same words as the visible labels, taken from them so the two cannot
    // drift apart.
    name_->setAccessibleName(nameLabel->text());
    weight_->setAccessibleName(weightLabel->text());

    QVBoxLayout* content = contentLayout();
    content->setSpacing(0);
    content->addSpacing(10);
    content->addWidget(nameLabel);
    content->addSpacing(6);
    content->addWidget(name_);
    content->addSpacing(12);
    content->addWidget(weightLabel);
    content->addSpacing(6);
    content->addWidget(weight_);
    content->addSpacing(8);
    content->addWidget(error_);

    auto* cancel = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The default button: Enter in either field confirms.
    auto* confirm = addButton(
        track ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm->setObjectName(QStringLiteral("confirmButton"));
}

void TrackDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising; moving the
    // focus and selecting then would disturb half-typed input.
    if (!event->spontaneous()) {
        name_->setFocus(Qt::OtherFocusReason);
        name_->selectAll();
    }
}

// Selects the field's text, so that typing replaces the rejected value straight away.
void TrackDialog::showError(const QString& text, QLineEdit* field)
{
    error_->setText(text);
    error_->setVisible(true);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TrackDialog::submit()
{
    // Trimmed before the check, so a name of blanks counts as empty, and " Mündlich " is stored as
    // "Mündlich".
    const QString name = name_->text().trimmed();
    // The name goes first: with both fields wrong, only its error shows, and the weight's follows
    // on the next try.
    if (name.isEmpty()) {
        showError(AppLocalizations::of().nameRequired(), name_);
        return;
    }
    // parseWeight accepts only finite numbers greater than 0.
    const auto weight = parseWeight(weight_->text());
    if (!weight) {
        showError(invalidWeight, weight_);
        return;
    }
    // Stored before accept, because closing the dialog is what makes the caller read the result.
    result_ = TrackFormResult {name, *weight};
    accept();
}

QFuture<std::optional<TrackFormResult>> askTrack(QWidget* context, const std::optional<Track>& track)
{
    auto* dialog = new TrackDialog(track, context ? context->window() : nullptr);
    // Becomes null when the dialog is destroyed, so the callback below answers none instead of
    // reading a dead object. It can ignore the dialog's result code, since only a confirmed form
    // has a value.
    QPointer<TrackDialog> guard(dialog);
    return openModal<std::optional<TrackFormResult>>(
        dialog, [guard](int) { return guard ? guard->formResult() : std::nullopt; }, std::nullopt);
}

} // namespace kladdora
