// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/updates/update_backend.h"

#include <mutex>

namespace kladdora {

namespace {

// Holds the process-wide backend factory behind a mutex and builds the feed address from a
// compiled-in base. Readers receive a copy, so calling the factory happens outside the lock.
std::mutex registrationMutex;
UpdateBackendFactory registered;

} // namespace

void setUpdateBackendFactory(UpdateBackendFactory factory)
{
    const std::lock_guard lock(registrationMutex);
    registered = std::move(factory);
}

UpdateBackendFactory updateBackendFactory()
{
    const std::lock_guard lock(registrationMutex);
    return registered;
}

QString updateServiceBase()
{
    return QStringLiteral(KLADDORA_UPDATE_BASE_URL);
}

QUrl updateFeed(const QString& base)
{
    if (base.isEmpty())
        return {};
    // Without the closing slash, resolving would replace the last path segment: "updates" would be
    // lost instead of extended.
    QUrl url(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    return url.resolved(QUrl(QStringLiteral("windows/appcast.xml")));
}

} // namespace kladdora
