// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry.h"
#include "app/root_widget.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The host's part as the host program plays it, on a data directory and a
// preference store of the test's own.
TEST(EntryTest, TheHostWindowKeepsItsTitleAndShowsTheProgramAtItsFirstFrame)
{
    TempDir dir;
    qputenv("XDG_CONFIG_HOME", dir.file(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toUtf8());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, 1280, 720);
    ASSERT_TRUE(startApplication(&window, {}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("kladdora"));
    auto* root = qobject_cast<RootWidget*>(window.centralWidget());
    ASSERT_NE(root, nullptr);

    // Everything is in place before the window is shown: its first frame
    // shows the gate, not an empty window.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(testkit::gateOf(root)->isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("kladdora"));
    ASSERT_TRUE(waitUntil([&] { return testkit::gateView(root) == DatabaseGate::View::page; }));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("kladdora"));
}

} // namespace
} // namespace kladdora
