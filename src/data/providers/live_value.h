// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/async_value.h"
#include "data/database/live_query.h"
#include "data/errors.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kladdora {

struct Services;

// The signal half of a live value (templates cannot declare signals).
class LiveValueBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Subscribes again on new services, or fails with "Database is not open"
    // when there are none.
    virtual void resubscribe(const Services* services) = 0;

signals:
    // A new value (loading, error or data) is there.
    void changed();
};

// One value that screens watch: loading, an error, or the latest data of a
// live query. It survives a change of the database: the owner resubscribes it
// on the new services and watchers keep their connection.
template <typename T> class LiveValue : public LiveValueBase {
public:
    using Subscribe = std::function<std::unique_ptr<LiveQuery<T>>(const Services&, typename LiveQuery<T>::Deliver)>;

    explicit LiveValue(Subscribe subscribe, QObject* parent = nullptr)
        : LiveValueBase(parent)
        , subscribe_(std::move(subscribe))
    {
    }

    const AsyncValue<T>& value() const { return value_; }

    void resubscribe(const Services* services) override
    {
        query_.reset();
        if (!services) {
            auto error = std::make_exception_ptr(StateError("Database is not open"));
            set(AsyncValue<T>::error(error, errorMessage(error)));
            return;
        }
        set(AsyncValue<T>::loading());
        query_ = subscribe_(*services, [this](const AsyncValue<T>& v) { set(v); });
    }

private:
    void set(AsyncValue<T> v)
    {
        value_ = std::move(v);
        emit changed();
    }

    Subscribe subscribe_;
    AsyncValue<T> value_ = AsyncValue<T>::loading();
    std::unique_ptr<LiveQuery<T>> query_;
};

} // namespace kladdora
