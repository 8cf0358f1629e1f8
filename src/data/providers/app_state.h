// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/app_paths.h"
#include "data/storage/data_directory_lock.h"

#include <QObject>

#include <memory>

namespace kladdora {

class AutoUpdateCheckSetting;
class AverageDecimalsSetting;
class DataProviders;
class DatabaseSession;
class Preferences;
class UpdateController;

// The application-wide state: everything that lives for the whole run and is
// shared by the screens. It owns the loaded preferences and the one database
// session; the services and live values built on the open database are added
// here as well, each next to what it depends on.
class AppState : public QObject {
    Q_OBJECT
public:
    // `preferences`: the already loaded store; `paths`: where the data lives;
    // `lock`: that directory's lock when the caller took it already (else
    // the session takes it when it opens the data).
    AppState(std::shared_ptr<Preferences> preferences, AppPaths paths,
        std::unique_ptr<DataDirectoryLock> lock = nullptr, QObject* parent = nullptr);
    ~AppState() override;

    // The platform's preference store and data directory.
    static std::unique_ptr<AppState> createDefault(std::unique_ptr<DataDirectoryLock> lock = nullptr);

    // Opens the data for the first time.
    void start();

    const std::shared_ptr<Preferences>& preferences() const { return preferences_; }
    const AppPaths& paths() const { return paths_; }
    DatabaseSession& session() const { return *session_; }
    AverageDecimalsSetting& averageDecimals() const { return *averageDecimals_; }
    // The services of the open database and the live values screens watch.
    DataProviders& data() const { return *data_; }
    // Whether updates are looked for by themselves, and what looks for them.
    AutoUpdateCheckSetting& autoUpdateCheck() const { return *autoUpdateCheck_; }
    UpdateController& updates() const { return *updates_; }

    // Closes the data and ends the event loop with code 0: what the update
    // framework asks for before it installs a new version.
    void quitForUpdate();

private:
    std::shared_ptr<Preferences> preferences_;
    AppPaths paths_;
    std::unique_ptr<AverageDecimalsSetting> averageDecimals_;
    // Declared last, destroyed first: the database is closed before the rest
    // of the state goes away.
    std::unique_ptr<DatabaseSession> session_;
    // Built on the session; dropped before it.
    std::unique_ptr<DataProviders> data_;
    std::unique_ptr<AutoUpdateCheckSetting> autoUpdateCheck_;
    std::unique_ptr<UpdateController> updates_;
};

} // namespace kladdora
