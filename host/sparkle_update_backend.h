// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update backend on Windows: WinSparkle (host/windows/sparkle_updater.h)
// behind the application's UpdateBackend. Built into the host on Windows
// only, and registered there as the backend factory.

#include "data/updates/update_backend.h"

#include <memory>

namespace kladdora {

namespace win32 {
class SparkleUpdater;
}

class SparkleUpdateBackend final : public UpdateBackend {
public:
    // Null when the build names no feed, the program carries no update key
    // (the framework would refuse every update) or WinSparkle.dll cannot be
    // loaded.
    static std::shared_ptr<UpdateBackend> create(const UpdateBackendConfig& config);

    SparkleUpdateBackend(std::unique_ptr<win32::SparkleUpdater> updater, std::shared_ptr<std::function<void()>> quit);
    ~SparkleUpdateBackend() override;

    QFuture<void> check(bool interactive) override;

private:
    std::unique_ptr<win32::SparkleUpdater> updater_;
    // The quit action; the framework's requests reach it only while this
    // backend lives.
    std::shared_ptr<std::function<void()>> quit_;
};

} // namespace kladdora
