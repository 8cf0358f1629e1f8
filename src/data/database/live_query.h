// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/async_value.h"
#include "data/database/app_database.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace kladdora {

// A read that is re-run on the database worker whenever a commit touches one
// of its tables; every result (or error) is delivered on the UI thread. Loads
// never overlap: a change that arrives while a load runs schedules exactly
// one more load after it.
template <typename T> class LiveQuery {
public:
    using Read = std::function<T(SqlContext&)>;
    using Deliver = std::function<void(const AsyncValue<T>&)>;

    LiveQuery(std::shared_ptr<AppDatabase> database, QSet<QString> tables, Read read, Deliver deliver = {})
        : database_(std::move(database))
        , tables_(std::move(tables))
        , read_(std::move(read))
        , deliver_(std::move(deliver))
        , guard_(std::make_unique<QObject>())
    {
        QObject::connect(
            database_.get(), &AppDatabase::tablesChanged, guard_.get(), [this](const QSet<QString>& changed) {
                if (changed.intersects(tables_))
                    reload();
            });
        reload();
    }
    LiveQuery(const LiveQuery&) = delete;
    LiveQuery& operator=(const LiveQuery&) = delete;

    const AsyncValue<T>& value() const { return value_; }
    void setDeliver(Deliver deliver) { deliver_ = std::move(deliver); }

    // Loads again now (or right after the load that is running).
    void reload()
    {
        if (loading_) {
            dirty_ = true;
            return;
        }
        loading_ = true;
        dirty_ = false;
        // A watcher owned by the guard rather than QFuture::then(guard, …):
        // Qt 6.4 runs that continuation on the worker, which reads the guard
        // there and may post to it just as the UI thread deletes it (a page
        // that goes while its load runs), leaving an event for a deleted
        // object. The watcher's deletion stops its future's notifications
        // under the future's lock, and drops those already posted.
        auto* watcher = new QFutureWatcher<T>(guard_.get());
        QObject::connect(watcher, &QFutureWatcherBase::finished, guard_.get(), [this, watcher] {
            watcher->deleteLater();
            const QFuture<T> done = watcher->future();
            loading_ = false;
            try {
                value_ = AsyncValue<T>::data(done.result());
            } catch (...) {
                value_ = AsyncValue<T>::error(std::current_exception(), errorMessage(std::current_exception()));
            }
            if (dirty_)
                reload();
            if (deliver_)
                deliver_(value_);
        });
        watcher->setFuture(database_->run(read_));
    }

private:
    std::shared_ptr<AppDatabase> database_;
    QSet<QString> tables_;
    Read read_;
    Deliver deliver_;
    AsyncValue<T> value_ = AsyncValue<T>::loading();
    bool loading_ = false;
    bool dirty_ = false;
    // Owns the connections and the watchers of the loads; destroyed first,
    // so nothing reaches this object after it is gone.
    std::unique_ptr<QObject> guard_;
};

} // namespace kladdora
