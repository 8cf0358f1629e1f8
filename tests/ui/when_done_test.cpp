// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "ui/framework/when_done.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Checks that whenDone() hands a future's result to a callback through the event loop, and only if
// there is a result and the context object still lives. Each test registers the callback, lets the
// future end and then turns the event loop, because the call may be queued and not arrive at once.
TEST(WhenDoneTest, CallsWithTheValueOnlyWhileTheContextLivesAndTheFutureSucceeded)
{
    enum class End { value, error, cancel };
    const struct {
        End end;
        bool contextLives;
        std::optional<int> seen;
    } cases[] = {
        {End::value, true, 7},
        {End::value, false, std::nullopt},
        {End::error, true, std::nullopt},
        {End::cancel, true, std::nullopt},
    };
    for (const auto& c : cases) {
        auto context = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        std::optional<int> seen;
        whenDone(context.get(), promise.future(), [&seen](int value) { seen = value; });
        // The context goes after the registration and before the result, so the callback is
        // already pending when it loses its context.
        if (!c.contextLives)
            context.reset();
        switch (c.end) {
        case End::value:
            promise.addResult(7);
            break;
        case End::error:
            promise.setException(std::make_exception_ptr(std::runtime_error("kaputt")));
            break;
        case End::cancel:
            promise.future().cancel();
            break;
        }
        promise.finish();
        const QFuture<int> finished = promise.future();
        waitUntil([&] { return finished.isFinished(); });
        // The future may already be finished, so the wait alone need not turn the loop. This turn
        // delivers a queued call, so that an empty result means not called rather than not called
        // yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, c.seen) << int(c.end) << c.contextLives;
    }
}

TEST(WhenDoneTest, VoidFutureCallsWithoutValue)
{
    QObject context;
    QPromise<void> promise;
    promise.start();
    bool called = false;
    whenDone(&context, promise.future(), [&called] { called = true; });
    // Registering must not call anything while the promise is unfinished.
    EXPECT_FALSE(called);
    promise.finish();
    EXPECT_TRUE(waitUntil([&] { return called; }));
}

// A callback that throws is a fault of the program: it must surface from the
// event loop like any other slot's exception, not vanish in a future nobody
// reads.
TEST(WhenDoneTest, WhatTheCallbackThrowsLeavesTheEventLoop)
{
    QObject context;
    whenDone(&context, readyFuture(1), [](int) { throw std::logic_error("fault"); });
    // The condition never holds, so the wait keeps turning the event loop until the callback's
    // exception comes out of it.
    EXPECT_THROW(waitUntil([] { return false; }), std::logic_error);
}

} // namespace
} // namespace kladdora
