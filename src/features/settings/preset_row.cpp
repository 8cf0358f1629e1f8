// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/preset_row.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "data/repositories/preset_repository.h"
#include "l10n/app_localizations.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/preset_dialog.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

// Shows one grading preset and turns its buttons into calls on the preset repository. preset_ is
// the row's single source: setPreset() stores it and refreshes labels, badge and button names from
// it, and the actions take their id from it. None of the actions alters the row itself; a new
// value comes back through setPreset(), which PresetsSection calls for the presets in its list.
// Editing and deleting first wait for a dialog's answer, so they copy the id before asking.
QString PresetRow::boundsText(const QList<double>& bounds)
{
    QStringList parts;
    // Grades count from 1 and the list from 0, so grade 1 reads bounds.at(0). A list of two gives
    // two parts, an empty one an empty text, and entries after the fifth are left out. The last %
    // in the pattern has no digit after it, so arg() leaves it as a percent sign.
    for (int grade = 1; grade <= bounds.size() && grade <= 5; ++grade)
        parts.append(QStringLiteral("%1: %2 %").arg(grade).arg(formatBoundPercent(bounds.at(grade - 1))));
    return parts.join(QStringLiteral("   "));
}

PresetRow::PresetRow(AppState& state, const DistributionPreset& preset, QWidget* parent)
    : QFrame(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("presetRow"));
    const QColor iconColor = theme::color::text;

    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("presetRowName"));
    name_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(name_, theme::TextStyle::body);
    badge_ = new QLabel(QStringLiteral("Standard"), this);
    badge_->setObjectName(QStringLiteral("presetDefaultBadge"));
    badge_->setProperty("badge", true);
    bounds_ = new QLabel(this);
    bounds_->setObjectName(QStringLiteral("presetBounds"));
    bounds_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(bounds_, theme::TextStyle::smallMuted);

    makeDefault_ = makeButton(QStringLiteral("Als Standard"), theme::ButtonKind::ghost);
    makeDefault_->setParent(this);
    makeDefault_->setObjectName(QStringLiteral("makeDefaultPresetButton"));
    auto* edit = makeIconButton(icons::pencil(iconColor), QStringLiteral("Vorlage bearbeiten"));
    edit->setParent(this);
    edit->setObjectName(QStringLiteral("editPresetButton"));
    auto* remove = makeIconButton(icons::trash(iconColor), QStringLiteral("Vorlage löschen"));
    remove->setParent(this);
    remove->setObjectName(QStringLiteral("deletePresetButton"));

    auto* nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(8);
    nameLine->addWidget(name_);
    nameLine->addWidget(badge_);
    nameLine->addStretch(1);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addLayout(nameLine);
    text->addWidget(bounds_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The stretch of 1 gives spare width to the text, which keeps the buttons at the right edge
    // even when makeDefault_ is hidden.
    layout->addLayout(text, 1);
    layout->addWidget(makeDefault_);
    layout->addWidget(edit);
    layout->addWidget(remove);

    connect(makeDefault_, &QPushButton::clicked, this, [this] {
        // Read at the click rather than when connecting, so the button acts on the preset last
        // stored by setPreset().
        const std::int64_t id = preset_.id;
        runGuarded(this, [this, id] { return state_.data().services().presetRepository->setDefault(id); });
    });
    connect(edit, &QPushButton::clicked, this, &PresetRow::edit);
    connect(remove, &QPushButton::clicked, this, &PresetRow::remove);
    // Has to come last: it fills the labels made above and finds the edit and delete buttons by
    // their object names.
    setPreset(preset);
}

// Expects a new value of the same preset: PresetsSection looks rows up by id, and a dialog already
// open keeps the id it started with. The badge and the button for making the default exclude each
// other.
void PresetRow::setPreset(const DistributionPreset& preset)
{
    preset_ = preset;
    name_->setText(preset.name);
    badge_->setVisible(preset.isDefault);
    makeDefault_->setVisible(!preset.isDefault);
    // The buttons say which preset they act on.
    makeDefault_->setAccessibleName(preset.name + QStringLiteral(" als Standard"));
    // Both buttons are local to the constructor, so they are looked up by object name. The names
    // here must match those set there, or findChild() returns null.
    setIconButtonText(findChild<QPushButton*>(QStringLiteral("editPresetButton")),
        QStringLiteral("Vorlage ") + preset.name + QStringLiteral(" bearbeiten"));
    setIconButtonText(findChild<QPushButton*>(QStringLiteral("deletePresetButton")),
        QStringLiteral("Vorlage ") + preset.name + QStringLiteral(" löschen"));
    bounds_->setText(boundsText(preset.bounds));
}

void PresetRow::edit()
{
    // setPreset() may replace preset_ while the dialog is open. The copy and the captured id tie
    // the form and its result to the preset the user chose to edit.
    const DistributionPreset preset = preset_;
    whenDone(this, askPreset(this, preset, std::nullopt), [this, id = preset.id](std::optional<PresetFormResult> form) {
        // No form means the dialog was left without a result, and the preset stays as it is.
        if (!form)
            return;
        const QList<double> bounds(form->bounds.begin(), form->bounds.end());
        runGuarded(this, [this, id, name = form->name, bounds] {
            return state_.data().services().presetRepository->update(id, name, bounds);
        });
    });
}

void PresetRow::remove()
{
    // listed_ starts at 1, so a row refuses deletion until setListed() reports more. With 2
    // presets listed the question appears; once one is gone and the other row is told 1, that row
    // shows the notice instead.
    if (listed_ <= 1) {
        showToast(this, QStringLiteral("Die letzte Vorlage kann nicht gelöscht werden."), true);
        return;
    }
    const auto& l10n = AppLocalizations::of();
    whenDone(this,
        confirm(this, l10n.deletePresetTitle(preset_.name),
            QStringLiteral("Bestehende Prüfungen behalten ihren Notenschlüssel."), l10n.deleteAction(), true),
        [this, id = preset_.id](bool yes) {
            // The row stays after a successful removal until PresetsSection receives a list
            // without this id and deletes it.
            if (yes)
                runGuarded(this, [this, id] { return state_.data().services().presetRepository->remove(id); });
        });
}

} // namespace kladdora
