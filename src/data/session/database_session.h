#pragma once

#include "data/async_value.h"
#include "data/database/app_database.h"
#include "data/storage/app_paths.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace kladdora {

// The file is encrypted and no password has been given yet.
struct DatabaseLocked { };

// The data is open. `encrypted`: opened with a password, or one was set since.
struct DatabaseOpen {
    std::shared_ptr<AppDatabase> database;
    bool encrypted = false;
};

using DatabaseState = std::variant<DatabaseLocked, DatabaseOpen>;

// The one long-lived owner of the open database: opens the file at start-up,
// unlocks it with a password, sets, changes or removes the password, and
// closes and reopens it when a backup replaces the data files.
class DatabaseSession : public QObject {
    Q_OBJECT
public:
    // Runs after every successful open, without being waited for; used to
    // remove pictures that nothing references. Errors it raises are ignored.
    using AfterOpen = std::function<void(const AppPaths&, const std::shared_ptr<AppDatabase>&)>;
    // Replaces the data files while no connection is open. Runs on a
    // background thread; throws to report a failure.
    using ReplaceAction = std::function<void(const AppPaths&)>;

    explicit DatabaseSession(AppPaths paths, QObject* parent = nullptr);
    // Closes the open database and returns only once every write already
    // issued has committed and the connection is closed.
    ~DatabaseSession() override;

    void setAfterOpen(AfterOpen hook) { afterOpen_ = std::move(hook); }
    const AppPaths& paths() const { return paths_; }

    // Opens the data for the first time; the state is loading until then.
    void start();

    const AsyncValue<DatabaseState>& state() const { return state_; }
    // The open database, or null when locked, loading or failed.
    std::shared_ptr<AppDatabase> database() const { return database_; }

    // True on success; false for a wrong password (the state stays locked).
    // Other errors are raised through the future.
    QFuture<bool> unlock(const QString& password);
    // Compares with the password the open data was opened with or last got.
    bool checkPassword(const QString& password) const;
    // Sets, changes or (with no value) removes the password of the open data.
    // An empty password is refused with std::invalid_argument. A change that
    // fails part-way (a full disk) closes the data, puts the file back as it
    // was and opens it again with the old password before the error is
    // raised; the database object is then a new one.
    QFuture<void> changePassword(const std::optional<QString>& password);
    // Closes the data, runs the action, then opens whatever is on disk. The
    // action's error is raised after the reopen.
    QFuture<void> replaceData(ReplaceAction action);
    // Closes the open database; the published state stays as it is.
    QFuture<void> close();

signals:
    void stateChanged();

private:
    QFuture<DatabaseState> openInitial();
    QFuture<DatabaseState> open(const std::optional<QString>& password);
    QFuture<void> undoFailedPasswordChange(std::exception_ptr failure);
    void setState(AsyncValue<DatabaseState> state);

    AppPaths paths_;
    AfterOpen afterOpen_;
    AsyncValue<DatabaseState> state_ = AsyncValue<DatabaseState>::loading();
    std::shared_ptr<AppDatabase> database_;
    // Held in memory only, for as long as this database is open.
    std::optional<QString> password_;
};

} // namespace kladdora
