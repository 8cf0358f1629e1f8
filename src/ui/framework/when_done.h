// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/futures.h"

#include <QFuture>
#include <QObject>

#include <type_traits>
#include <utility>

namespace kladdora {

// Calls `then` with the future's value (or with nothing for a void future)
// on the thread of `context` once the future has finished with success,
// unless `context` has gone away by then. A failed or cancelled future calls
// nothing. What `then` throws is not caught: like an exception from any
// other slot, it is a fault of the program, not a failed future to be
// dropped unseen. How the program continues after futures: see
// data/futures.h.
//
//   whenDone(this, confirm(this, title, text), [this](bool yes) { if (yes) remove(); });
template <typename T, typename F> void whenDone(QObject* context, QFuture<T> future, F then)
{
    onFinished(context, std::move(future), [then = std::move(then)](QFuture<T> done) mutable {
        if (done.isCanceled())
            return;
        if constexpr (std::is_void_v<T>)
            then();
        else
            then(done.result());
    });
}

} // namespace kladdora
