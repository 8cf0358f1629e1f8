#include "data/providers/app_state.h"

#include "data/checkpoints/picture_cleanup.h"
#include "data/providers/average_decimals_setting.h"
#include "data/providers/data_providers.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"

namespace kladdora {

AppState::AppState(std::shared_ptr<Preferences> preferences, AppPaths paths, QObject* parent)
    : QObject(parent)
    , preferences_(std::move(preferences))
    , paths_(std::move(paths))
    , averageDecimals_(std::make_unique<AverageDecimalsSetting>(preferences_))
    , session_(std::make_unique<DatabaseSession>(paths_))
{
    session_->setAfterOpen(startPictureCleanup);
    data_ = std::make_unique<DataProviders>(session_.get());
}

// The live values go first, then the session closes the open database.
AppState::~AppState()
{
    data_.reset();
}

std::unique_ptr<AppState> AppState::createDefault()
{
    return std::make_unique<AppState>(Preferences::loadDefault(), AppPaths::resolve());
}

void AppState::start()
{
    session_->start();
}

} // namespace kladdora
