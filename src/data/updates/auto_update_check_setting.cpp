// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/updates/auto_update_check_setting.h"

#include "data/storage/preferences.h"

namespace kladdora {

// Keeps the stored flag in memory after reading it once at construction, so a later write to the
// key made directly through the preferences does not change it.
AutoUpdateCheckSetting::AutoUpdateCheckSetting(std::shared_ptr<Preferences> preferences, QObject* parent)
    : QObject(parent)
    , preferences_(std::move(preferences))
    , value_(preferences_->getBool(key, true))
{
}

bool AutoUpdateCheckSetting::value() const
{
    return value_;
}

void AutoUpdateCheckSetting::set(bool on)
{
    const bool differs = on != value_;
    value_ = on;
    if (differs)
        emit changed(on);
    // Runs even without a difference, so choosing the default still gets stored.
    preferences_->setValue(key, on);
}

} // namespace kladdora
