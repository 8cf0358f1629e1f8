// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows update framework WinSparkle, loaded at run time from
// "WinSparkle.dll" in the program's directory, in plain C++ (no Qt).

#include <functional>
#include <memory>
#include <string>

namespace kladdora::win32 {

// Whether the program carries the public key the framework checks updates
// against (resource "DSAPUB" of type "DSAPEM"); release builds add it.
bool hasUpdatePublicKey();

class SparkleUpdater {
public:
    // Loads the framework; null when the library or one of its functions is
    // missing. `feed` is the appcast address; `shutdownRequested` runs, on
    // the framework's thread, when it wants the program to end so that it
    // can install an update.
    static std::unique_ptr<SparkleUpdater> load(std::string feed, std::function<void()> shutdownRequested);

    ~SparkleUpdater();
    SparkleUpdater(const SparkleUpdater&) = delete;
    SparkleUpdater& operator=(const SparkleUpdater&) = delete;

    // Looks for an update, with the framework's windows for every outcome
    // when `interactive`. The first call sets the framework up, everything
    // before its init as it asks: the appcast address, its settings in the
    // registry (the framework reads the public key from the program's
    // resources itself), the shutdown callback, then init, once. The
    // framework runs the check on a thread of its own, so this returns at
    // once. Destroying a set-up updater ends the framework (cleanup).
    void check(bool interactive);

    struct Api;

private:
    SparkleUpdater(void* library, std::unique_ptr<Api> api, std::string feed, std::function<void()> shutdownRequested);
    void initialise();

    void* library_;
    std::unique_ptr<Api> api_;
    std::string feed_;
    std::function<void()> shutdownRequested_;
    bool initialised_ = false;
};

} // namespace kladdora::win32
