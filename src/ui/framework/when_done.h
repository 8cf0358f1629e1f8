// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <type_traits>
#include <utility>

namespace kladdora {

// Calls `then` with the future's value (or with nothing for a void future)
// on the thread of `context` once the future has finished with success,
// unless `context` has gone away by then. A failed or cancelled future calls
// nothing.
//
//   whenDone(this, confirm(this, title, text), [this](bool yes) { if (yes) remove(); });
//
// Unlike QFuture::then(context, …) it is safe when `context` is deleted
// first (Qt 6.4 asserts there): the watcher is a child of `context` and goes
// with it.
template <typename T, typename F> void whenDone(QObject* context, QFuture<T> future, F then)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then = std::move(then)]() mutable {
        watcher->deleteLater();
        const QFuture<T> done = watcher->future();
        if (done.isCanceled())
            return;
        if constexpr (std::is_void_v<T>)
            then();
        else
            then(done.result());
    });
    watcher->setFuture(std::move(future));
}

} // namespace kladdora
