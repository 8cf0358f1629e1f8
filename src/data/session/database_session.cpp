#include "data/session/database_session.h"

#include "data/errors.h"
#include "data/session/database_file.h"

#include <QDir>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace kladdora {

namespace {

template <typename T> QFuture<T> failed(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

template <typename T> QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> ready()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

DatabaseSession::DatabaseSession(AppPaths paths, QObject* parent)
    : QObject(parent)
    , paths_(std::move(paths))
{
}

DatabaseSession::~DatabaseSession()
{
    password_.reset();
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
    openInitial().then(this, [this](QFuture<DatabaseState> outcome) {
        try {
            setState(AsyncValue<DatabaseState>::data(outcome.result()));
        } catch (...) {
            setState(
                AsyncValue<DatabaseState>::error(std::current_exception(), errorMessage(std::current_exception())));
        }
    });
}

QFuture<DatabaseState> DatabaseSession::openInitial()
{
    try {
        if (!QDir().mkpath(paths_.dataDirectory))
            throw std::runtime_error("Cannot create the data directory " + paths_.dataDirectory.toStdString());
        restoreInterruptedPasswordChange(paths_.databaseFile());
        if (isEncryptedDatabase(paths_.databaseFile()))
            return ready<DatabaseState>(DatabaseLocked {});
    } catch (...) {
        return failed<DatabaseState>(std::current_exception());
    }
    return open(std::nullopt);
}

QFuture<DatabaseState> DatabaseSession::open(const std::optional<QString>& password)
{
    return openDatabaseFile(paths_.databaseFile(), password)
        .then(this, [this, password](std::shared_ptr<AppDatabase> database) -> DatabaseState {
            database_ = database;
            password_ = password;
            if (afterOpen_) {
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
    return open(password).then(this, [this](QFuture<DatabaseState> outcome) {
        try {
            setState(AsyncValue<DatabaseState>::data(outcome.result()));
            return true;
        } catch (const WrongPasswordException&) {
            return false;
        }
    });
}

bool DatabaseSession::checkPassword(const QString& password) const
{
    return password_.has_value() && *password_ == password;
}

QFuture<void> DatabaseSession::changePassword(const std::optional<QString>& password)
{
    if (!database_)
        return failed<void>(std::make_exception_ptr(StateError("Database is not open")));
    // "PRAGMA rekey = ''" would remove the encryption while the state said
    // encrypted; removing it is asked for with no password at all.
    if (password && password->isEmpty())
        return failed<void>(std::make_exception_ptr(std::invalid_argument("The new password is empty")));
    const std::string statement = "PRAGMA rekey = " + quoteKey(password.value_or(QString())).toStdString();
    auto database = database_;
    return database
        ->run([statement, file = database->path()](SqlContext& ctx) -> std::exception_ptr {
            // The change rewrites the file in place; the copy is what a crash
            // in the middle falls back to (see keepPasswordChangeCopy). When
            // the copy cannot be made, nothing has changed yet.
            keepPasswordChangeCopy(file);
            try {
                ctx.exec(statement.c_str());
            } catch (...) {
                // The engine rolls a failed change back with its journal,
                // which does not decrypt under either key: the file may be
                // torn. The copy stays and is put back.
                return std::current_exception();
            }
            if (!dropPasswordChangeCopy(file))
                return std::make_exception_ptr(
                    std::runtime_error("Cannot remove " + file.toStdString() + ".password-change"));
            return nullptr;
        })
        .then(this,
            [this, database, password](std::exception_ptr failure) -> QFuture<void> {
                if (database_ != database) // the data was replaced meanwhile
                    return failure ? failed<void>(failure) : ready();
                if (failure)
                    return undoFailedPasswordChange(failure);
                password_ = password;
                setState(AsyncValue<DatabaseState>::data(DatabaseOpen {database, password.has_value()}));
                return ready();
            })
        .unwrap();
}

QFuture<void> DatabaseSession::undoFailedPasswordChange(std::exception_ptr failure)
{
    // Closed, the copy put back over the file, and opened again with the
    // password it had; the change's own error is raised after that.
    setState(AsyncValue<DatabaseState>::loading());
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> result = promise->future();
    promise->start();
    const std::optional<QString> previous = password_;
    close()
        .then(QtFuture::Launch::Async, [file = paths_.databaseFile()] { restoreInterruptedPasswordChange(file); })
        .then(this, [this, promise, failure, previous](QFuture<void> restored) {
            try {
                restored.waitForFinished();
            } catch (...) {
                // Opened as it is; the copy stays for the next start.
            }
            open(previous).then(this, [this, promise, failure](QFuture<DatabaseState> outcome) {
                try {
                    setState(AsyncValue<DatabaseState>::data(outcome.result()));
                } catch (...) {
                    setState(AsyncValue<DatabaseState>::error(
                        std::current_exception(), errorMessage(std::current_exception())));
                }
                promise->setException(failure);
                promise->finish();
            });
        });
    return result;
}

QFuture<void> DatabaseSession::close()
{
    auto database = std::move(database_);
    database_.reset();
    password_.reset();
    if (!database)
        return ready();
    return database->close();
}

QFuture<void> DatabaseSession::replaceData(ReplaceAction action)
{
    setState(AsyncValue<DatabaseState>::loading());
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> result = promise->future();
    promise->start();
    close()
        .then(QtFuture::Launch::Async, [paths = paths_, action = std::move(action)] { action(paths); })
        .then(this, [this, promise](QFuture<void> installed) {
            std::exception_ptr actionError;
            try {
                installed.waitForFinished();
            } catch (...) {
                actionError = std::current_exception();
            }
            openInitial().then(this, [this, promise, actionError](QFuture<DatabaseState> outcome) {
                try {
                    setState(AsyncValue<DatabaseState>::data(outcome.result()));
                } catch (...) {
                    setState(AsyncValue<DatabaseState>::error(
                        std::current_exception(), errorMessage(std::current_exception())));
                }
                if (actionError)
                    promise->setException(actionError);
                promise->finish();
            });
        });
    return result;
}

} // namespace kladdora
