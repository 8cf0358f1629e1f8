// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QLocalSocket>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

TEST(SingleInstance, ASecondClaimAsksTheFirstToShowItsWindowAndGetsNothing)
{
    TempDir dir;
    std::unique_ptr<SingleInstance> first = SingleInstance::claim(dir.path());
    ASSERT_NE(first, nullptr);
    QWidget window;
    first->setWindow(&window);
    int asked = 0;
    QObject::connect(first.get(), &SingleInstance::showRequested, &window, [&] { ++asked; });

    // Another start (a thread here: this one answers it from its event loop).
    QFuture<bool> second = QtConcurrent::run([path = dir.path()] { return SingleInstance::claim(path) == nullptr; });
    ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
    EXPECT_TRUE(second.result());
    EXPECT_TRUE(waitUntil([&] { return asked == 1; }));

    // Anything else said on the socket is dropped unanswered.
    QLocalSocket stranger;
    stranger.connectToServer(SingleInstance::serverName(dir.path()));
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("delete everything\n");
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(stranger.bytesAvailable(), 0);
    EXPECT_EQ(asked, 1);

    // Once the first lets go, the data directory is free again.
    first.reset();
    EXPECT_NE(SingleInstance::claim(dir.path()), nullptr);
}
