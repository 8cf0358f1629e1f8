// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program looks for updates only through an update backend: a platform
// component that reads the publisher's update feed, shows its own windows
// about a new version, checks the update's signature and installs it, asking
// the program to quit first. The host registers a factory for it on
// platforms that have one (Windows); elsewhere there is no backend and the
// program does not look for updates.

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kladdora {

class UpdateBackend {
public:
    virtual ~UpdateBackend() = default;

    // Asks the framework to look for an update: quietly in the background,
    // or (`interactive`) with its own windows for every outcome. The first
    // call sets the framework up; the future finishes once the check has
    // been handed to it.
    virtual QFuture<void> check(bool interactive) = 0;
};

struct UpdateBackendConfig {
    // The update feed: "<base>/windows/appcast.xml".
    QUrl feed;
    // Runs when the framework is about to install an update: closes the
    // data and ends the program.
    std::function<void()> quit;
};

// Makes the backend, or answers null when it cannot work (no feed address
// in this build, the framework missing).
using UpdateBackendFactory = std::function<std::shared_ptr<UpdateBackend>(const UpdateBackendConfig&)>;

// Registers the factory for the whole process (the host, before the
// application starts); null removes it.
void setUpdateBackendFactory(UpdateBackendFactory factory);
UpdateBackendFactory updateBackendFactory();

// The base address of the publisher's update service, set by the release
// build; empty when the build names none.
QString updateServiceBase();

// The feed for a base address: a "/" is added to a base that does not end
// in one, then "windows/appcast.xml" is resolved against it
// ("https://example.org/updates" gives ".../updates/windows/appcast.xml").
// An empty or invalid base gives an empty address.
QUrl updateFeed(const QString& base);

} // namespace kladdora
