// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// How the program goes on after a future, in every layer:
//
// - A step that touches a QObject (a screen, a dialog, the session, the
//   application) runs through continueOn, or whenDone (ui/when_done.h) on
//   the ui side, with that object as the context. QFuture::then(context, …)
//   is not used: Qt 6.4 asserts when the context is deleted before the
//   future finishes. Here the waiting watcher is a child of the context and
//   goes with it.
// - A step that touches no QObject, reshaping a value or handing more work
//   to the thread pool (QtFuture::Launch::Async), chains with QFuture::then
//   without a context.
// - A flow of several steps is written as one member function per step, each
//   ending by handing its future to the next, so that it reads top to bottom.

namespace kladdora {

// A future that has already finished with `value`.
template <typename T> QFuture<std::decay_t<T>> readyFuture(T&& value)
{
    QPromise<std::decay_t<T>> promise;
    promise.start();
    promise.addResult(std::forward<T>(value));
    promise.finish();
    return promise.future();
}

// A void future that has already finished.
inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// A future that has already failed with `error`.
template <typename T> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// A promise answered at most once: the first value finishes the future,
// later ones are ignored. Copies share the promise; when the last copy goes
// unanswered, the future is cancelled.
template <typename T> class AnswerOnce {
public:
    AnswerOnce()
        : promise_(std::make_shared<QPromise<T>>())
    {
        promise_->start();
    }
    QFuture<T> future() const { return promise_->future(); }
    void operator()(T value) const
    {
        if (promise_->future().isFinished())
            return;
        promise_->addResult(std::move(value));
        promise_->finish();
    }

private:
    std::shared_ptr<QPromise<T>> promise_;
};

// The error a finished future failed with, or null.
template <typename T> std::exception_ptr errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Calls `handler` with the finished `future` on the thread of `context`,
// unless `context` has gone away by then: the waiting watcher is a child of
// `context`. What `handler` throws is not caught here.
template <typename T, typename F> void onFinished(QObject* context, QFuture<T> future, F handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [watcher, handler = std::move(handler)]() mutable {
            watcher->deleteLater();
            std::invoke(handler, watcher->future());
        });
    watcher->setFuture(std::move(future));
}

// Calls `next` with the finished `future` (its value, or its failure to
// rethrow) on the thread of `context`, unless `context` has gone away by
// then. Returns a future of what `next` returns, or of its exception; a
// `next` that returns a future gives a future of a future, for unwrap().
// A future cancelled without an error calls nothing, and so does one that
// finishes after `context` is gone: then the returned future is cancelled.
//
//   return continueOn(this, open(password), [this](QFuture<DatabaseState> outcome) { return show(outcome); });
template <typename T, typename F> auto continueOn(QObject* context, QFuture<T> future, F next)
{
    using R = std::invoke_result_t<F&, QFuture<T>>;
    // Only the watcher's connection holds the promise: when the watcher goes
    // with its context, the promise's destructor cancels the result.
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> result = promise->future();
    onFinished(context, std::move(future), [promise, next = std::move(next)](QFuture<T> done) mutable {
        if (done.isCanceled() && !errorOf(done)) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        try {
            if constexpr (std::is_void_v<R>)
                std::invoke(next, done);
            else
                promise->addResult(std::invoke(next, done));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return result;
}

} // namespace kladdora
