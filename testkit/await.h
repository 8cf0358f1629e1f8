// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting with the event loop running, for tests, benchmarks and tools: the
// one way to wait for a future, for a condition or for the program to
// settle. While waiting, the calling thread sleeps until an event arrives, so
// a wait costs no CPU time of its own (benchmarks measure the process's).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kladdora::testkit {

// Runs the event loop until `done()` holds; false when `timeoutMs` passed
// first. `done()` is checked whenever the queue has run dry (so a chain of
// queued calls runs to its end first), and at least every few milliseconds,
// so a condition another thread makes true is seen as well.
template <typename F> bool waitUntil(F done, int timeoutMs = 30000)
{
    if (done())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // What the events just handled have posted in turn.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Waits for a future while the event loop runs, so continuations and change
// notifications posted to the UI thread are delivered, then delivers what is
// already queued. Returns its result or rethrows its error; throws
// std::runtime_error when `timeoutMs` passes first.
template <typename T> T await(QFuture<T> future, int timeoutMs = 30000)
{
    if (!future.isFinished()) {
        // Its notification wakes the loop the moment the future finishes.
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        if (!waitUntil([&] { return future.isFinished(); }, timeoutMs))
            throw std::runtime_error("timed out waiting for a future");
    }
    QCoreApplication::processEvents();
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The message of the error a future ends with; empty when it succeeds.
template <typename T> std::string failureOf(QFuture<T> future)
{
    try {
        await(future);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Runs the event loop for `ms` milliseconds, so animations, layouts, repaints
// and queued work settle, then deletes the objects whose deleteLater() is due
// (with 0, only that).
inline void settle(int ms = 0)
{
    const QDeadlineTimer until(ms);
    waitUntil([&] { return until.hasExpired(); }, ms + 1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace kladdora::testkit
