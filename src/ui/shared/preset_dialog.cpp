// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/preset_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"
#include "ui/theme/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace kladdora {

namespace {

// The width of a percentage input: room for "100,0".
constexpr int kPercentWidth = 96;

// A preset with five bounds wins over `startBounds`, and the standard key fills in when neither is
// usable. The size test also guards the copy below, which writes into a fixed array of five.
Bounds initialBounds(const std::optional<DistributionPreset>& preset, const std::optional<Bounds>& startBounds)
{
    // Stored presets always hold five bounds; anything else is not shown.
    if (preset && preset->bounds.size() == 5) {
        Bounds bounds {};
        std::copy(preset->bounds.begin(), preset->bounds.end(), bounds.begin());
        return bounds;
    }
    return startBounds.value_or(standardBounds);
}

} // namespace

// Rounds first and then decides on the decimal, so 0.9996 becomes 1000 tenths and gives "100", not
// "100,0", while 0.333 becomes 333 tenths and gives "33,3". QString::number ignores the user's
// locale and writes a point, which is why replacing it by a comma is enough.
QString formatBoundPercent(double bound)
{
    const double tenths = std::round(bound * 1000);
    const bool whole = std::fmod(tenths, 10) == 0;
    return QString::number(tenths / 10, 'f', whole ? 0 : 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Whether a preset was passed decides the title, the label of the confirm button and, through
// isNew_, the focus on opening.
PresetDialog::PresetDialog(std::optional<DistributionPreset> preset, std::optional<Bounds> startBounds, QWidget* parent)
    : AppDialog(preset ? QStringLiteral("Vorlage bearbeiten") : QStringLiteral("Neue Vorlage"), parent)
    , isNew_(!preset)
{
    setObjectName(QStringLiteral("presetDialog"));
    const auto& l10n = AppLocalizations::of();

    name_ = new QLineEdit(preset ? preset->name : QString());
    name_->setObjectName(QStringLiteral("presetName"));
    name_->setMinimumWidth(kDefaultWidth - 2 * 24);

    QVBoxLayout* content = contentLayout();
    // The layout's own spacing is off, so the gaps between the parts are exactly the addSpacing()
    // calls.
    content->setSpacing(0);
    content->addSpacing(10);
    content->addWidget(fieldLabel(QStringLiteral("Name"), name_));
    content->addSpacing(6);
    content->addWidget(name_);
    content->addSpacing(16);

    // One row per grade: "Note 1", the input, "%".
    auto* rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(8);
    const Bounds bounds = initialBounds(preset, startBounds);
    // Grades count from 1 and the arrays from 0: grade 1 uses index 0 and grid row 0, grade 5
    // index 4 and row 4. submit() relies on this order when it reads the inputs back.
    for (int grade = 1; grade <= 5; ++grade) {
        auto* input = new QLineEdit(formatBoundPercent(bounds[grade - 1]));
        input->setObjectName(QStringLiteral("presetPercent%1").arg(grade));
        input->setAccessibleName(QStringLiteral("Note %1 ab Prozent").arg(grade));
        input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        input->setFixedWidth(theme::scaled(kPercentWidth));
        percents_[grade - 1] = input;

        const int row = grade - 1;
        rows->addWidget(fieldLabel(QStringLiteral("Note %1").arg(grade), input), row, 0);
        rows->addWidget(input, row, 1);
        rows->addWidget(new QLabel(QStringLiteral("%")), row, 2);
    }
    // The empty fourth column takes the spare width, which keeps label, input and "%" together on
    // the left.
    rows->setColumnStretch(3, 1);
    content->addLayout(rows);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("presetError"));
    error_->setWordWrap(true);
    theme::setTextStyle(error_, theme::TextStyle::small);
    theme::setDestructive(error_);
    // Hidden explicitly, so showing the dialog does not bring up an empty error line.
    error_->setVisible(false);
    content->addSpacing(8);
    content->addWidget(error_);

    auto* cancel = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The default button: Enter in the name or in any percentage confirms.
    auto* confirm = addButton(
        preset ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm->setObjectName(QStringLiteral("confirmButton"));
}

void PresetDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window returns;
    // the focus then stays where the user left it. When editing, the name is not focused
    // specially.
    if (isNew_ && !event->spontaneous())
        name_->setFocus(Qt::OtherFocusReason);
}

void PresetDialog::submit()
{
    // Trimmed before the test, so a name of spaces alone counts as empty, and the result carries
    // the trimmed form.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        showError(AppLocalizations::of().nameRequired(), name_);
        return;
    }

    Bounds bounds {};
    bool allRead = true;
    // Stops at the first input that cannot be read. The remaining bounds are then still 0, which
    // does no harm because validate() is skipped in that case.
    for (std::size_t k = 0; k < bounds.size() && allRead; ++k) {
        const auto fraction = parsePercent(percents_[k]->text());
        allRead = fraction.has_value();
        if (allRead)
            bounds[k] = *fraction;
    }
    // A total of 1 leaves only the bounds to check.
    if (!allRead || Distribution::validate(bounds, 1)) {
        // The message concerns all five inputs, so none is singled out and the focus stays put.
        showError(
            QStringLiteral("Die Grenzen müssen zwischen 0 und 100 % liegen und von Note 1 bis 5 fallen."), nullptr);
        return;
    }

    // Set before accept(), because askPreset() reads formResult() when the dialog has finished.
    result_ = PresetFormResult {name, bounds};
    accept();
}

// The line is not hidden again: a further problem replaces its text, and a valid form closes the
// dialog.
void PresetDialog::showError(const QString& text, QWidget* focus)
{
    error_->setText(text);
    error_->setVisible(true);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

QFuture<std::optional<PresetFormResult>> askPreset(
    QWidget* context, std::optional<DistributionPreset> preset, std::optional<Bounds> startBounds)
{
    auto* dialog = new PresetDialog(std::move(preset), std::move(startBounds), context ? context->window() : nullptr);
    // The dialog's result code can be ignored: only a valid submit() sets the form result, so a
    // cancelled dialog yields none by itself.
    return openModal<std::optional<PresetFormResult>>(
        dialog, [dialog](int) { return dialog->formResult(); }, std::nullopt);
}

} // namespace kladdora
