// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/async_value.h"
#include "data/database/app_database.h"
#include "data/storage/app_paths.h"
#include "data/storage/data_directory_lock.h"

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
    // Runs after every successful open of an existing database (not after
    // one that created a new, empty file), without being waited for; used to
    // remove pictures that nothing references. Errors it raises are ignored.
    using AfterOpen = std::function<void(const AppPaths&, const std::shared_ptr<AppDatabase>&)>;
    // Replaces the data files while no connection is open. Runs on a
    // background thread; throws to report a failure.
    using ReplaceAction = std::function<void(const AppPaths&)>;

    // `lock`: the data directory's lock when the caller took it already;
    // otherwise the first open takes it, and fails with
    // DataDirectoryInUseError, touching no file, while another process
    // holds it.
    explicit DatabaseSession(
        AppPaths paths, std::unique_ptr<DataDirectoryLock> lock = nullptr, QObject* parent = nullptr);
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
    // Whether the password opens the open, encrypted data (false for plain
    // data). The session keeps no password: the file is asked with it.
    QFuture<bool> checkPassword(const QString& password) const;
    // Sets, changes or (with no value) removes the password of the open data;
    // `current` is the password it has now (none for plain data). An empty
    // password is refused with std::invalid_argument. A change that fails
    // part-way (a full disk) closes the data, puts the file back as it was
    // and opens it again (with `current`; without it, encrypted data waits
    // locked) before the error is raised; the database object is then a new
    // one. Should putting it back fail, the data stays closed (error state)
    // until the next start does.
    QFuture<void> changePassword(
        const std::optional<QString>& password, const std::optional<QString>& current = std::nullopt);
    // Closes the data, runs the action, then opens whatever is on disk: an
    // encrypted file with `password` when one is given (the password the
    // new data was checked with), else it waits locked. The action's error
    // is raised after the reopen.
    QFuture<void> replaceData(ReplaceAction action, std::optional<QString> password = std::nullopt);
    // Closes the open database and then lets go of the data directory's
    // lock; the published state stays as it is.
    QFuture<void> close();

    // A password change that a crash or a power cut interrupted is undone at
    // the next open: the data is as before it. Which kind it was (a password
    // being set, or one being changed or removed), once, for the notice.
    enum class UndonePasswordChange { none, set, changeOrRemove };
    UndonePasswordChange takeUndonePasswordChange();

    // One long operation on the whole data at a time, for the whole run and
    // whichever screen starts it: an export, an import, bringing back
    // replaced data, a password change. The token holds the turn until the
    // last copy of it is destroyed (on the UI thread); null while another
    // operation holds it.
    std::shared_ptr<void> beginLongOperation();
    bool longOperationRunning() const { return !longOperation_.expired(); }

signals:
    void stateChanged();
    // A long operation began or ended.
    void longOperationChanged();

private:
    // Under the data directory's lock: finishes what a cut-short replacement
    // or password change left, then opens the file; an encrypted one with
    // `password` when given (locked when it does not fit), else locked.
    QFuture<DatabaseState> openInitial(const std::optional<QString>& password = std::nullopt);
    QFuture<DatabaseState> open(const std::optional<QString>& password);
    QFuture<void> undoFailedPasswordChange(std::exception_ptr failure, const std::optional<QString>& previous);
    // Opens the data again after a change closed it and shows the outcome;
    // then fails with the change's own `failure`, when there is one.
    QFuture<void> reopen(const std::optional<QString>& password, std::exception_ptr failure);
    void showOutcome(const QFuture<DatabaseState>& outcome);
    void setState(AsyncValue<DatabaseState> state);
    // Closes the database, keeping the lock (the data is about to change).
    QFuture<void> closeDatabase();

    AppPaths paths_;
    // Released last, once the database is closed.
    std::unique_ptr<DataDirectoryLock> lock_;
    bool exportsSwept_ = false; // the leftovers of interrupted exports removed
    AfterOpen afterOpen_;
    AsyncValue<DatabaseState> state_ = AsyncValue<DatabaseState>::loading();
    std::shared_ptr<AppDatabase> database_;
    std::weak_ptr<void> longOperation_;
    UndonePasswordChange undoneAtStart_ = UndonePasswordChange::none;
};

} // namespace kladdora
