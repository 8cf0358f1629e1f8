// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/preferences.h"

namespace kladdora {

// Wraps one QSettings store, the platform's own or an INI file, behind typed reads and writes that
// announce themselves. Reads go straight to the store with no copy kept here; the typed ones
// convert the raw variant and give the caller's fallback when that fails. Writing and removing
// share one order: change the store, sync, then emit, so a slot that reads the key back sees the
// new state.
std::shared_ptr<Preferences> Preferences::loadDefault()
{
    return std::make_shared<Preferences>(
        std::make_unique<QSettings>(QStringLiteral("net.vostrel"), QStringLiteral("Kladdora")));
}

std::shared_ptr<Preferences> Preferences::loadFile(const QString& path)
{
    return std::make_shared<Preferences>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

Preferences::Preferences(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings))
{
}

bool Preferences::contains(const QString& key) const
{
    return settings_->contains(key);
}

QVariant Preferences::value(const QString& key) const
{
    return settings_->value(key);
}

double Preferences::getDouble(const QString& key, double fallback) const
{
    bool ok = false;
    // A missing key gives an invalid variant, whose conversion leaves ok false, so absent and
    // unreadable values take the same path to the fallback.
    const double v = settings_->value(key).toDouble(&ok);
    return ok ? v : fallback;
}

int Preferences::getInt(const QString& key, int fallback) const
{
    bool ok = false;
    const QVariant raw = settings_->value(key);
    const int v = raw.toInt(&ok);
    return ok ? v : fallback;
}

bool Preferences::getBool(const QString& key, bool fallback) const
{
    const QVariant raw = settings_->value(key);
    if (!raw.isValid())
        return fallback;
    // Compared as text because QVariant's own toBool turns nearly any non-empty string into true;
    // here "yes" gives the fallback, while " TRUE " still counts as true.
    const QString text = raw.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

void Preferences::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    settings_->sync();
    emit changed(key);
}

void Preferences::remove(const QString& key)
{
    settings_->remove(key);
    settings_->sync();
    emit changed(key);
}

} // namespace kladdora
