// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/settings/settings_section.h"

class QComboBox;

namespace kladdora {

class AverageDecimalsSetting;

// "Anzeige": how many decimals every average shows, on screen and in
// reports. Choosing stores the setting at once; a change made elsewhere
// shows here too.
class DisplaySection : public SettingsSection {
    Q_OBJECT
public:
    explicit DisplaySection(AverageDecimalsSetting& setting, QWidget* parent = nullptr);

private:
    void show(int decimals);

    QComboBox* select_ = nullptr;
};

} // namespace kladdora
