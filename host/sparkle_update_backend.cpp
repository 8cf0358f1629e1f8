// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sparkle_update_backend.h"

#include "host/windows/sparkle_updater.h"

#include <QCoreApplication>
#include <QPromise>

namespace kladdora {

// Connects the application's update checks to WinSparkle, and WinSparkle's shutdown request to the
// application's quit action. A backend exists only when feed, quit action, key and library are all
// there. It alone then owns the quit action, which the updater's callback reaches through a weak
// pointer.
std::shared_ptr<UpdateBackend> SparkleUpdateBackend::create(const UpdateBackendConfig& config)
{
    if (config.feed.isEmpty() || !config.quit || !win32::hasUpdatePublicKey())
        return nullptr;
    auto quit = std::make_shared<std::function<void()>>(config.quit);
    // The framework asks from a thread of its own: the action runs on the
    // application's thread, and not at all once the backend is gone.
    std::function<void()> onShutdownRequest = [weakQuit = std::weak_ptr(quit)] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr)
            return;
        QMetaObject::invokeMethod(
            application,
            [weakQuit] {
                // The locked pointer keeps the action alive through its own call, even if quitting
                // destroys the backend.
                if (const std::shared_ptr<std::function<void()>> action = weakQuit.lock())
                    (*action)();
            },
            Qt::QueuedConnection);
    };
    std::unique_ptr<win32::SparkleUpdater> updater
        = win32::SparkleUpdater::load(config.feed.toString(QUrl::FullyEncoded).toStdString(), onShutdownRequest);
    if (!updater)
        return nullptr;
    return std::make_shared<SparkleUpdateBackend>(std::move(updater), std::move(quit));
}

SparkleUpdateBackend::SparkleUpdateBackend(
    std::unique_ptr<win32::SparkleUpdater> updater, std::shared_ptr<std::function<void()>> quit)
    : updater_(std::move(updater))
    , quit_(std::move(quit))
{
}

// Members go in reverse order: quit_ expires before updater_ ends the framework, so a late request
// finds no action.
SparkleUpdateBackend::~SparkleUpdateBackend() = default;

QFuture<void> SparkleUpdateBackend::check(bool interactive)
{
    updater_->check(interactive);
    // Finished before it is returned: the future says that the check was started, not what it
    // found.
    QPromise<void> handedOver;
    handedOver.start();
    handedOver.finish();
    return handedOver.future();
}

} // namespace kladdora
