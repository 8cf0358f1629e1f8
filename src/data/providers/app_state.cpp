// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"

#include "data/checkpoints/picture_cleanup.h"
#include "data/providers/average_decimals_setting.h"
#include "data/providers/data_providers.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "data/updates/auto_update_check_setting.h"
#include "data/updates/update_controller.h"

#include <QCoreApplication>
#include <QFutureWatcher>

namespace kladdora {

// Builds the long-lived parts of the program in the order they depend on each other: the session
// first, then the data providers that use it, then the update setting and the controller that
// refers to it. Opening the data is a separate step, start(), while quitForUpdate() is handed to
// the update backend as its way to end the program.
AppState::AppState(
    std::shared_ptr<Preferences> preferences, AppPaths paths, std::unique_ptr<DataDirectoryLock> lock, QObject* parent)
    : QObject(parent)
    , preferences_(std::move(preferences))
    , paths_(std::move(paths))
    , averageDecimals_(std::make_unique<AverageDecimalsSetting>(preferences_))
    , session_(std::make_unique<DatabaseSession>(paths_, std::move(lock)))
{
    session_->setAfterOpen(startPictureCleanup);
    data_ = std::make_unique<DataProviders>(session_.get());

    autoUpdateCheck_ = std::make_unique<AutoUpdateCheckSetting>(preferences_);
    std::shared_ptr<UpdateBackend> backend;
    const QUrl feed = updateFeed(updateServiceBase());
    // Without a factory the backend stays null, and the controller is built all the same.
    if (const UpdateBackendFactory factory = updateBackendFactory())
        backend = factory({feed, [this] { quitForUpdate(); }});
    updates_ = std::make_unique<UpdateController>(std::move(backend), *autoUpdateCheck_);
}

void AppState::quitForUpdate()
{
    // The installer replaces the program: every issued write commits and
    // the file is closed before the process ends.
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that the signal is not missed if the close has already
    // finished.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher] {
        watcher->deleteLater();
        QCoreApplication::exit(0);
    });
    watcher->setFuture(session_->close());
}

// The live values go first, then the session closes the open database.
AppState::~AppState()
{
    // The controller refers to autoUpdateCheck_ and data_ holds a plain pointer to the session, so
    // both go while those still exist.
    updates_.reset();
    data_.reset();
}

std::unique_ptr<AppState> AppState::createDefault(std::unique_ptr<DataDirectoryLock> lock)
{
    // A lock already names its directory; taking the path from it keeps lock and data in the same
    // place.
    AppPaths paths = lock ? AppPaths {lock->dataDirectory()} : AppPaths::resolve();
    return std::make_unique<AppState>(Preferences::loadDefault(), std::move(paths), std::move(lock));
}

void AppState::start()
{
    session_->start();
}

} // namespace kladdora
