// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/app_database.h"

#include "data/database/schema.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kladdora {

namespace {

// Deleting a parent row cascades into its children. The tables a cascade can
// reach are announced with the parent, so watchers of child tables never miss
// a change the engine does not report row by row.
void addCascades(QSet<QString>& tables)
{
    static const std::vector<std::pair<QString, QStringList>> children = {
        {QStringLiteral("school_classes"), {QStringLiteral("students"), QStringLiteral("subjects")}},
        {QStringLiteral("students"), {QStringLiteral("grade_entries"), QStringLiteral("term_grades")}},
        {QStringLiteral("subjects"), {QStringLiteral("tracks"), QStringLiteral("term_grades")}},
        {QStringLiteral("tracks"), {QStringLiteral("exams")}},
        {QStringLiteral("exams"), {QStringLiteral("grade_entries")}},
    };
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& [parent, kids] : children) {
            if (!tables.contains(parent))
                continue;
            for (const QString& kid : kids) {
                if (!tables.contains(kid)) {
                    tables.insert(kid);
                    grew = true;
                }
            }
        }
    }
}

void updateHook(void* self, int op, const char* /*db*/, const char* table, sqlite3_int64 /*rowid*/)
{
    auto* ctx = static_cast<SqlContext*>(self);
    const QString name = QString::fromUtf8(table);
    if (op == SQLITE_DELETE) {
        QSet<QString> reached {name};
        addCascades(reached);
        for (const QString& t : reached)
            ctx->markChanged(t);
    } else {
        ctx->markChanged(name);
    }
}

} // namespace

void SqlContext::markChanged(const QString& table)
{
    pendingTables_.insert(table);
}

void SqlContext::begin()
{
    if (savedTables_.empty())
        connection_->exec("BEGIN IMMEDIATE");
    else
        connection_->exec(("SAVEPOINT sp" + std::to_string(savedTables_.size())).c_str());
    savedTables_.push_back(pendingTables_);
}

void SqlContext::commit()
{
    if (savedTables_.size() == 1)
        connection_->exec("COMMIT");
    else
        connection_->exec(("RELEASE sp" + std::to_string(savedTables_.size() - 1)).c_str());
    savedTables_.pop_back();
}

void SqlContext::rollback()
{
    const std::string depth = std::to_string(savedTables_.size() - 1);
    try {
        if (savedTables_.size() == 1) {
            // A failed COMMIT or an engine error may already have ended the
            // transaction; only roll back what is still open.
            if (!connection_->inAutocommit())
                connection_->exec("ROLLBACK");
        } else {
            connection_->exec(("ROLLBACK TO sp" + depth + "; RELEASE sp" + depth).c_str());
        }
    } catch (const SqliteError&) {
        // The original error is what the caller needs to see.
    }
    pendingTables_ = savedTables_.back();
    savedTables_.pop_back();
}

struct AppDatabaseWorker {
    using Job = AppDatabase::Job;

    QString path;
    AppDatabase::Setup setup;
    std::function<void(QSet<QString>)> notify;
    SqlContext context;

    std::mutex mutex;
    // Wakes the worker for a new job or the close.
    std::condition_variable wake;
    std::deque<Job> queue;
    bool closing = false;
    // Set, and announced through `endedSignal`, when the loop has ended.
    bool ended = false;
    std::condition_variable endedSignal;
    // Finished by the worker after the last job, with the connection closed.
    QPromise<void> closed;

    void ensureOpen()
    {
        if (context.connection_)
            return;
        auto connection = std::make_unique<Connection>(path);
        if (setup)
            setup(*connection);
        migrateSchema(*connection);
        sqlite3_update_hook(connection->handle(), &updateHook, &context);
        context.connection_ = std::move(connection);
        setup = {}; // the key is not needed again
    }

    void flushChanges()
    {
        if (context.pendingTables_.isEmpty() || !context.savedTables_.empty())
            return;
        if (context.connection_ && !context.connection_->inAutocommit())
            return;
        QSet<QString> tables = std::move(context.pendingTables_);
        context.pendingTables_.clear();
        notify(std::move(tables));
    }

    void loop()
    {
        for (;;) {
            Job next;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !queue.empty() || closing; });
                if (queue.empty())
                    break;
                next = std::move(queue.front());
                queue.pop_front();
            }
            try {
                ensureOpen();
            } catch (...) {
                next.fail(std::current_exception());
                next.finish();
                continue;
            }
            next.work(context);
            flushChanges();
            next.finish();
        }
        context.connection_.reset();
        closed.finish();
        std::lock_guard lock(mutex);
        ended = true;
        endedSignal.notify_all();
    }
};

AppDatabase::AppDatabase(QString path, Setup setup)
    : path_(std::move(path))
    , worker_(std::make_shared<AppDatabaseWorker>())
{
    worker_->path = path_;
    worker_->setup = std::move(setup);
    QPointer<AppDatabase> self(this);
    // Posted to the application object, which outlives every database; the
    // pointer is checked on the UI thread, where this object is destroyed.
    worker_->notify = [self](QSet<QString> tables) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, tables = std::move(tables)] {
                if (self)
                    emit self->tablesChanged(tables);
            },
            Qt::QueuedConnection);
    };
    worker_->closed.start();
    closed_ = worker_->closed.future();
    thread_.reset(QThread::create([worker = worker_] { worker->loop(); }));
    thread_->setObjectName(QStringLiteral("AppDatabase worker"));
    thread_->start();
}

AppDatabase::~AppDatabase()
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->closing = true;
        worker_->wake.notify_all();
    }
    if (QThread::currentThread() == thread_.get()) {
        // Dropped inside a job's continuation on the worker itself: the loop
        // ends after this job, and the thread object goes once it has.
        QThread* thread = thread_.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return;
    }
    thread_->wait();
}

void AppDatabase::post(Job job)
{
    {
        std::lock_guard lock(worker_->mutex);
        if (!worker_->closing) {
            worker_->queue.push_back(std::move(job));
            worker_->wake.notify_one();
            return;
        }
    }
    job.fail(std::make_exception_ptr(std::runtime_error("Database is closed")));
    job.finish();
}

bool AppDatabase::isClosed() const
{
    std::lock_guard lock(worker_->mutex);
    return worker_->closing;
}

QFuture<void> AppDatabase::close()
{
    std::lock_guard lock(worker_->mutex);
    worker_->closing = true;
    worker_->wake.notify_all();
    return closed_;
}

void AppDatabase::closeAndWait()
{
    std::unique_lock lock(worker_->mutex);
    worker_->closing = true;
    worker_->wake.notify_all();
    if (QThread::currentThread() == thread_.get())
        return; // a job cannot wait for the end of its own thread
    worker_->endedSignal.wait(lock, [this] { return worker_->ended; });
}

} // namespace kladdora
