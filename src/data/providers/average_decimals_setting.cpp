// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/average_decimals_setting.h"

#include "data/storage/preferences.h"

namespace kladdora {

// Keeps one display preference in a cache that is filled on first use, and passes numbers through
// the same normalization on reading and writing, so a 3 becomes 1 either way.
int AverageDecimalsSetting::normalize(int decimals)
{
    return decimals == 2 ? 2 : 1;
}

int AverageDecimalsSetting::read(const Preferences& preferences)
{
    return normalize(preferences.getInt(key, 1));
}

AverageDecimalsSetting::AverageDecimalsSetting(std::shared_ptr<Preferences> preferences, QObject* parent)
    : QObject(parent)
    , preferences_(std::move(preferences))
{
}

int AverageDecimalsSetting::value() const
{
    if (!value_)
        value_ = read(*preferences_);
    return *value_;
}

void AverageDecimalsSetting::set(int decimals)
{
    decimals = normalize(decimals);
    // Must be compared before value_ is overwritten, or no change would ever be noticed.
    const bool different = decimals != value();
    value_ = decimals;
    if (different)
        emit changed(decimals);
    preferences_->setValue(key, decimals);
}

} // namespace kladdora
