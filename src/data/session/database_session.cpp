// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/session/database_session.h"

#include "data/errors.h"
#include "data/futures.h"
#include "data/session/database_file.h"
#include "data/storage/data_switch.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>
#include <utility>

namespace kladdora {

DatabaseSession::DatabaseSession(AppPaths paths, std::unique_ptr<DataDirectoryLock> lock, QObject* parent)
    : QObject(parent)
    , paths_(std::move(paths))
    , lock_(std::move(lock))
{
}

DatabaseSession::~DatabaseSession()
{
    // Quitting must not lose a write that was already issued: wait until the
    // queue has drained and the connection is closed, even when something
    // else still holds the database object.
    if (database_)
        database_->closeAndWait();
}

void DatabaseSession::setState(AsyncValue<DatabaseState> state)
{
    state_ = std::move(state);
    emit stateChanged();
}

void DatabaseSession::start()
{
    setState(AsyncValue<DatabaseState>::loading());
    continueOn(this, openInitial(), [this](QFuture<DatabaseState> outcome) { showOutcome(outcome); });
}

void DatabaseSession::showOutcome(const QFuture<DatabaseState>& outcome)
{
    try {
        setState(AsyncValue<DatabaseState>::data(outcome.result()));
    } catch (...) {
        setState(AsyncValue<DatabaseState>::error(std::current_exception(), errorMessage(std::current_exception())));
    }
}

QFuture<DatabaseState> DatabaseSession::openInitial(const std::optional<QString>& password)
{
    try {
        // Nothing in the directory is touched before the lock is held.
        if (!lock_) {
            lock_ = DataDirectoryLock::tryAcquire(paths_.dataDirectory);
            if (!lock_)
                throw DataDirectoryInUseError(
                    "The data directory " + paths_.dataDirectory.toStdString() + " is in use by another process");
        }
        // A replacement of the data cut short is finished first: the
        // database it leaves is the one a cut-short password change belongs
        // to (the two never run at once).
        finishInterruptedSwitch(paths_);
        // Once, before this process can start an export of its own: a later
        // reopen may run while one writes its archive.
        if (!exportsSwept_) {
            paths_.removeInterruptedExports();
            exportsSwept_ = true;
        }
        const bool undone = restoreInterruptedPasswordChange(paths_.databaseFile());
        const bool encrypted = isEncryptedDatabase(paths_.databaseFile());
        if (undone)
            undoneAtStart_ = encrypted ? UndonePasswordChange::changeOrRemove : UndonePasswordChange::set;
        if (encrypted) {
            if (!password)
                return readyFuture<DatabaseState>(DatabaseLocked {});
            // Opened with the password the teacher gave for the new data;
            // should it not fit, the data waits locked for another.
            return open(password).then([](QFuture<DatabaseState> outcome) -> DatabaseState {
                try {
                    return outcome.result();
                } catch (const WrongPasswordException&) {
                    return DatabaseLocked {};
                }
            });
        }
    } catch (...) {
        return failedFuture<DatabaseState>(std::current_exception());
    }
    return open(std::nullopt);
}

QFuture<DatabaseState> DatabaseSession::open(const std::optional<QString>& password)
{
    // A missing or empty file becomes a new, empty database. Pictures found
    // then belong to data that is not here (a replacement that went wrong,
    // files moved by hand), so the clean-up leaves them alone.
    const QFileInfo file(paths_.databaseFile());
    const bool fresh = !file.exists() || file.size() == 0;
    return continueOn(this, openDatabaseFile(paths_.databaseFile(), password),
        [this, password, fresh](QFuture<std::shared_ptr<AppDatabase>> opened) -> DatabaseState {
            std::shared_ptr<AppDatabase> database = opened.result();
            database_ = database;
            if (afterOpen_ && !fresh) {
                try {
                    afterOpen_(paths_, database);
                } catch (...) {
                    // A failed clean-up never affects the session.
                }
            }
            return DatabaseOpen {database, password.has_value()};
        });
}

QFuture<bool> DatabaseSession::unlock(const QString& password)
{
    return continueOn(this, open(password), [this](QFuture<DatabaseState> outcome) {
        try {
            setState(AsyncValue<DatabaseState>::data(outcome.result()));
            return true;
        } catch (const WrongPasswordException&) {
            return false;
        }
    });
}

QFuture<bool> DatabaseSession::checkPassword(const QString& password) const
{
    const auto* open = state_.hasData() ? std::get_if<DatabaseOpen>(&state_.value()) : nullptr;
    if (!database_ || !open || !open->encrypted)
        return readyFuture(false);
    // The password is not kept: the file itself is asked, on the worker,
    // between two transactions of the open connection.
    return database_->run([file = database_->path(), password](SqlContext&) { return keyOpensFile(file, password); });
}

QFuture<void> DatabaseSession::changePassword(
    const std::optional<QString>& password, const std::optional<QString>& current)
{
    if (!database_)
        return failedFuture<void>(std::make_exception_ptr(StateError("Database is not open")));
    // "PRAGMA rekey = ''" would remove the encryption while the state said
    // encrypted; removing it is asked for with no password at all.
    if (password && password->isEmpty())
        return failedFuture<void>(std::make_exception_ptr(std::invalid_argument("The new password is empty")));
    const std::string statement = "PRAGMA rekey = " + quoteKey(password.value_or(QString())).toStdString();
    auto database = database_;
    const QFuture<std::exception_ptr> changed
        = database->run([statement, file = database->path()](SqlContext& ctx) -> std::exception_ptr {
              // The change rewrites the file in place; the copy is what a crash
              // in the middle falls back to (see keepPasswordChangeCopy). When
              // the copy cannot be made, nothing has changed yet.
              keepPasswordChangeCopy(file);
              // A change between plain and encrypted rebuilds the database
              // through a temporary one (the pages' reserved space changes),
              // which this build keeps in memory unless told otherwise: on a
              // file, memory stays small whatever the database's size.
              ctx.exec("PRAGMA temp_store = FILE");
              std::exception_ptr failure;
              try {
                  ctx.exec(statement.c_str());
              } catch (...) {
                  // The engine rolls a failed change back with its journal,
                  // which does not decrypt under either key: the file may be
                  // torn. The copy stays and is put back.
                  failure = std::current_exception();
              }
              try {
                  ctx.exec("PRAGMA temp_store = DEFAULT");
              } catch (...) {
                  // Only where temporary tables go; the change itself is done.
              }
              if (failure)
                  return failure;
              if (!dropPasswordChangeCopy(file))
                  return std::make_exception_ptr(
                      std::runtime_error("Cannot remove " + file.toStdString() + ".password-change"));
              return nullptr;
          });
    return continueOn(this, changed,
        [this, database, password, current](QFuture<std::exception_ptr> done) -> QFuture<void> {
            const std::exception_ptr failure = done.result();
            if (database_ != database) // the data was replaced meanwhile
                return failure ? failedFuture<void>(failure) : readyFuture();
            if (failure)
                return undoFailedPasswordChange(failure, current);
            setState(AsyncValue<DatabaseState>::data(DatabaseOpen {database, password.has_value()}));
            return readyFuture();
        })
        .unwrap();
}

QFuture<void> DatabaseSession::undoFailedPasswordChange(
    std::exception_ptr failure, const std::optional<QString>& previous)
{
    // Closed, the copy put back over the file, and opened again with the
    // password it had; the change's own error is raised after that.
    setState(AsyncValue<DatabaseState>::loading());
    const QFuture<void> restored = closeDatabase().then(
        QtFuture::Launch::Async, [file = paths_.databaseFile()] { restoreInterruptedPasswordChange(file); });
    return continueOn(this, restored, [this, failure, previous](QFuture<void> restored) -> QFuture<void> {
        if (const std::exception_ptr error = errorOf(restored)) {
            // The copy could not be put back, so the file is left shut:
            // anything written to it now would be lost when the next
            // start puts the copy back.
            setState(AsyncValue<DatabaseState>::error(error, errorMessage(error)));
            return failedFuture<void>(failure);
        }
        // With the password it had, when the caller gave it; without,
        // an encrypted file waits locked for it.
        return reopen(previous, failure);
    }).unwrap();
}

QFuture<void> DatabaseSession::reopen(const std::optional<QString>& password, std::exception_ptr failure)
{
    return continueOn(this, openInitial(password), [this, failure](QFuture<DatabaseState> outcome) {
        showOutcome(outcome);
        if (failure)
            std::rethrow_exception(failure);
    });
}

DatabaseSession::UndonePasswordChange DatabaseSession::takeUndonePasswordChange()
{
    return std::exchange(undoneAtStart_, UndonePasswordChange::none);
}

std::shared_ptr<void> DatabaseSession::beginLongOperation()
{
    if (longOperationRunning())
        return nullptr;
    QPointer<DatabaseSession> self(this);
    // The end is announced from the event loop: the last copy of the token
    // may go while its holder (a screen) is being destroyed.
    std::shared_ptr<void> token(new char(0), [self](void* p) {
        delete static_cast<char*>(p);
        if (self)
            QMetaObject::invokeMethod(
                self, [self] { emit self->longOperationChanged(); }, Qt::QueuedConnection);
    });
    longOperation_ = token;
    emit longOperationChanged();
    return token;
}

QFuture<void> DatabaseSession::close()
{
    // Done with the data directory: another process may have it once the
    // file is closed. The future finishes after that.
    return continueOn(this, closeDatabase(), [this](QFuture<void> closed) {
        lock_.reset();
        closed.waitForFinished(); // passes on the failure to close
    });
}

QFuture<void> DatabaseSession::closeDatabase()
{
    auto database = std::move(database_);
    database_.reset();
    if (!database)
        return readyFuture();
    return database->close();
}

QFuture<void> DatabaseSession::replaceData(ReplaceAction action, std::optional<QString> password)
{
    setState(AsyncValue<DatabaseState>::loading());
    const QFuture<void> installed = closeDatabase().then(
        QtFuture::Launch::Async, [paths = paths_, action = std::move(action)] { action(paths); });
    return continueOn(this, installed, [this, password = std::move(password)](QFuture<void> installed) {
        const std::exception_ptr actionError = errorOf(installed);
        return reopen(actionError ? std::nullopt : password, actionError);
    }).unwrap();
}

} // namespace kladdora
