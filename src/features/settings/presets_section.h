// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/settings/settings_section.h"

#include <QHash>
#include <QList>

class QVBoxLayout;

namespace kladdora {

class AppState;
class PresetRow;

// "Notenschlüssel-Vorlagen": the saved grading keys, one row each in the
// order the presets come in, and "Neue Vorlage". The rows follow the
// presets in place: a changed preset updates its row, only added or
// removed presets add or remove rows.
class PresetsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PresetsSection(AppState& state, QWidget* parent = nullptr);

private:
    QWidget* showPresets(const QList<DistributionPreset>& presets, QWidget* current);
    void create();

    AppState& state_;
    QHash<std::int64_t, PresetRow*> rows_;
};

} // namespace kladdora
