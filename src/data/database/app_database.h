// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database object: one SQLite connection that lives on its own worker
// thread. Every statement runs on that thread; the UI thread talks to it
// through QFutures. After a transaction commits, the names of the tables it
// touched are announced on the UI thread through `tablesChanged`.
//
// Nothing that was queued is lost: closing runs every job already queued
// before the connection is closed, and the object's destructor does not
// return before that has happened and the worker thread has ended. The worker
// needs nothing from the UI thread to get there (results are handed over
// through the futures, notifications are only posted), so the UI thread may
// block on it as long as no job itself waits for the UI thread.

#include "data/database/sqlite.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace kladdora {

class AppDatabase;
struct AppDatabaseWorker;

// The worker-side view of the database, handed to every job. Lives on the
// worker thread; never keep it beyond the job.
class SqlContext {
public:
    Connection& connection() { return *connection_; }
    Statement prepare(const char* sql) { return connection_->prepare(sql); }
    Statement prepare(const std::string& sql) { return connection_->prepare(sql); }
    void exec(const char* sql) { connection_->exec(sql); }
    std::int64_t lastInsertRowId() const { return connection_->lastInsertRowId(); }
    int changes() const { return connection_->changes(); }

    // Runs `fn` inside a transaction; nested calls become savepoints. An
    // exception rolls back (to the savepoint) and is rethrown.
    template <typename F> auto transaction(F&& fn) -> std::invoke_result_t<F, SqlContext&>
    {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, SqlContext&>>) {
                fn(*this);
                commit();
            } else {
                auto result = fn(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    int transactionDepth() const { return static_cast<int>(savedTables_.size()); }

    // Records a table as changed by the current transaction. Row changes are
    // recorded automatically; this is for changes the engine does not report.
    void markChanged(const QString& table);

private:
    friend class AppDatabase;
    friend struct AppDatabaseWorker;
    void begin();
    void commit();
    void rollback();

    std::unique_ptr<Connection> connection_;
    QSet<QString> pendingTables_;
    // The pending set as it was when each open (save)point began.
    std::vector<QSet<QString>> savedTables_;
};

class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = 2;
    // Runs on the worker thread right after the connection is opened, before
    // any other statement (used for the key statement and its probe).
    using Setup = std::function<void(Connection&)>;

    // The connection is opened lazily by the first job: set-up, then the
    // schema migration, then the job itself.
    explicit AppDatabase(QString path, Setup setup = {});
    // Closes (see close()) and waits until the queue has drained, the
    // connection is closed and the worker thread has ended.
    ~AppDatabase() override;

    const QString& path() const { return path_; }

    // Runs `fn(SqlContext&)` on the worker outside of any transaction.
    template <typename F> auto run(F fn) -> QFuture<std::invoke_result_t<F, SqlContext&>>
    {
        using R = std::invoke_result_t<F, SqlContext&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        Job job;
        job.work = [promise, fn = std::move(fn)](SqlContext& ctx) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    fn(ctx);
                } else {
                    promise->addResult(fn(ctx));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
        };
        job.fail = [promise](std::exception_ptr error) { promise->setException(error); };
        job.finish = [promise] { promise->finish(); };
        post(std::move(job));
        return future;
    }

    // Runs `fn` inside one transaction on the worker.
    template <typename F> auto write(F fn) -> QFuture<std::invoke_result_t<F, SqlContext&>>
    {
        return run([fn = std::move(fn)](SqlContext& ctx) mutable { return ctx.transaction(fn); });
    }

    // Closes the connection and ends the worker. Jobs already queued still run;
    // later ones fail with "Database is closed". The future finishes once the
    // last of them has run and the connection is closed; every call answers
    // the same future.
    QFuture<void> close();
    // Closes and blocks until the future of close() has finished. Not to be
    // called from a job.
    void closeAndWait();
    bool isClosed() const;

signals:
    // Emitted on the UI thread after a commit that changed these tables.
    void tablesChanged(const QSet<QString>& tables);

private:
    // One unit of work for the worker. `finish` runs after the change
    // notification of the job was queued, so a caller that sees the future
    // finish can rely on the notification being on its way.
    friend struct AppDatabaseWorker;
    struct Job {
        std::function<void(SqlContext&)> work;
        std::function<void(std::exception_ptr)> fail;
        std::function<void()> finish;
    };
    void post(Job job);

    QString path_;
    // Shared with the worker thread: should the last reference to this object
    // be dropped by a job's own continuation on the worker, the thread cannot
    // wait for itself and ends after this object is gone.
    std::shared_ptr<AppDatabaseWorker> worker_;
    std::unique_ptr<QThread> thread_;
    QFuture<void> closed_;
};

} // namespace kladdora
