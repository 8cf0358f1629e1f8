// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace kladdora {

class AppState;

// One saved grading key in the settings: its name with a "Standard" badge
// for the default, its five bounds ("1: 87,5 %   2: 75 %   …"), and the
// actions "Als Standard" (not on the default), edit and delete. A new value
// of the same preset updates the row in place.
class PresetRow : public QFrame {
    Q_OBJECT
public:
    PresetRow(AppState& state, const DistributionPreset& preset, QWidget* parent = nullptr);

    std::int64_t presetId() const { return preset_.id; }
    void setPreset(const DistributionPreset& preset);
    // How many presets the list shows: the last one cannot be deleted.
    void setListed(int count) { listed_ = count; }

    // "1: 87,5 %   2: 75 %   3: 60 %   4: 45 %   5: 20 %".
    static QString boundsText(const QList<double>& bounds);

private:
    void edit();
    void remove();

    AppState& state_;
    DistributionPreset preset_;
    int listed_ = 1;
    QLabel* name_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* bounds_ = nullptr;
    QPushButton* makeDefault_ = nullptr;
};

} // namespace kladdora
