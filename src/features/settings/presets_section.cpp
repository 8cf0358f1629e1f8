// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/presets_section.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "data/repositories/preset_repository.h"
#include "features/settings/preset_row.h"
#include "l10n/app_localizations.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/preset_dialog.h"
#include "ui/theme/icons.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/tab_chain.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

PresetsSection::PresetsSection(AppState& state, QWidget* parent)
    : SettingsSection(QStringLiteral("Notenschlüssel-Vorlagen"),
        QStringLiteral("Prozentgrenzen für die Punktebewertung. Die Standardvorlage wird für neue Punkte-Prüfungen "
                       "verwendet."),
        parent)
    , state_(state)
{
    setObjectName(QStringLiteral("presetsSection"));
    auto* view = new AsyncView(this);
    view->setObjectName(QStringLiteral("presetsView"));
    controls()->addWidget(view);
    view->watch(state.data().presets(),
        [this](const QList<DistributionPreset>& presets, QWidget* current) { return showPresets(presets, current); });
}

QWidget* PresetsSection::showPresets(const QList<DistributionPreset>& presets, QWidget* current)
{
    QVBoxLayout* column = nullptr;
    if (current) {
        column = static_cast<QVBoxLayout*>(current->layout());
    } else {
        rows_.clear();
        // Made in the view, inside the window: Qt orders Tab among the rows
        // below only there.
        current = new QWidget(findChild<AsyncView*>(QStringLiteral("presetsView")));
        current->setObjectName(QStringLiteral("presetList"));
        column = new QVBoxLayout(current);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* add = makeButton(
            AppLocalizations::of().newPreset(), theme::ButtonKind::outlined, icons::plus(theme::color::text));
        add->setParent(current);
        add->setObjectName(QStringLiteral("newPresetButton"));
        connect(add, &QPushButton::clicked, this, &PresetsSection::create);
        column->addWidget(add, 0, Qt::AlignLeft);
    }

    // Rows of presets that are gone go; the others are updated and put in
    // the presets' order, above the button.
    QHash<std::int64_t, PresetRow*> kept;
    for (const DistributionPreset& preset : presets) {
        PresetRow* row = rows_.take(preset.id);
        if (row)
            row->setPreset(preset);
        else
            row = new PresetRow(state_, preset, current);
        kept.insert(preset.id, row);
    }
    qDeleteAll(rows_);
    rows_ = kept;
    for (int i = 0; i < presets.size(); ++i) {
        PresetRow* row = rows_.value(presets.at(i).id);
        row->setListed(int(presets.size()));
        if (column->indexOf(row) != i) {
            column->removeWidget(row);
            column->insertWidget(i, row);
        }
    }
    // Tab goes through the rows in their order, then to the button below
    // them, whenever each was made.
    QWidget* previous = nullptr;
    for (const DistributionPreset& preset : presets) {
        for (const char* name : {"makeDefaultPresetButton", "editPresetButton", "deletePresetButton"}) {
            QWidget* next = rows_.value(preset.id)->findChild<QPushButton*>(QLatin1String(name));
            if (previous)
                QWidget::setTabOrder(previous, next);
            previous = next;
        }
    }
    if (previous)
        QWidget::setTabOrder(previous, current->findChild<QPushButton*>(QStringLiteral("newPresetButton")));
    // A row made later stands at the window's end of the chain, and the
    // rows after it with it: the list goes back to where the section is.
    placeTabChainAfter(findChild<AsyncView*>(QStringLiteral("presetsView")), current);
    return current;
}

void PresetsSection::create()
{
    whenDone(this, askPreset(this, std::nullopt, std::nullopt), [this](std::optional<PresetFormResult> form) {
        if (!form)
            return;
        const QList<double> bounds(form->bounds.begin(), form->bounds.end());
        runGuarded(this, [this, name = form->name, bounds] {
            return state_.data().services().presetRepository->create(name, bounds);
        });
    });
}

} // namespace kladdora
