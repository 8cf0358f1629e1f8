// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/futures.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kladdora {

// What runGuarded passes on: whether a void operation succeeded, or the
// operation's value (none when it failed). Both test as true on success.
template <typename T> using GuardedResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

namespace guarded_detail {

template <typename F> struct FutureValue;
template <typename T> struct FutureValue<QFuture<T>> {
    using type = T;
};

// The notices; nothing is shown when `context` has gone away meanwhile.
void reportSuccess(const QPointer<QWidget>& context, const QString& successMessage);
void reportFailure(const QPointer<QWidget>& context, std::exception_ptr error);
// The error a cancelled operation reports.
std::exception_ptr cancelledError();

} // namespace guarded_detail

// The standard way for a screen to run a write. `action` returns a QFuture
// (it is called here, so an exception it throws right away counts as a
// failure too). When the operation fails, an error notice with the German
// sentence for the error appears (errorText: its English detail goes to the
// log) and the error goes no further; when it
// succeeds and `successMessage` is not empty, that notice appears. Notices
// are shown only while `context` (the calling screen) still exists.
//
// The returned future always finishes, with true/false for a void
// operation, or with the operation's value / none:
//
//   whenDone(this, runGuarded(this, [&] { return repository.deleteClass(id); }),
//       [this](bool done) { if (done) navigateHome(); });
//
//   whenDone(this, runGuarded(this, [&] { return repository.createClass(fields); }, QStringLiteral("Klasse angelegt")),
//       [this](std::optional<std::int64_t> id) { if (id) open(*id); });
template <typename Action> auto runGuarded(QWidget* context, Action&& action, const QString& successMessage = {})
{
    using T = typename guarded_detail::FutureValue<std::decay_t<std::invoke_result_t<Action&>>>::type;
    using Result = GuardedResult<T>;

    QFuture<T> operation;
    try {
        operation = std::invoke(action);
    } catch (...) {
        operation = failedFuture<T>(std::current_exception());
    }

    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();

    // Not owned by the caller: the result must arrive even when the screen
    // is gone by then.
    auto* watcher = new QFutureWatcher<T>;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, promise, caller = QPointer<QWidget>(context), successMessage] {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            std::exception_ptr error;
            Result value {};
            try {
                done.waitForFinished(); // rethrows the operation's error
                if constexpr (std::is_void_v<T>) {
                    if (done.isCanceled())
                        error = guarded_detail::cancelledError();
                    else
                        value = true;
                } else {
                    if (done.resultCount() > 0)
                        value = done.result();
                    else
                        error = guarded_detail::cancelledError();
                }
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                value = Result {};
                guarded_detail::reportFailure(caller, error);
            } else {
                guarded_detail::reportSuccess(caller, successMessage);
            }
            promise->addResult(std::move(value));
            promise->finish();
        });
    watcher->setFuture(operation);
    return result;
}

} // namespace kladdora
