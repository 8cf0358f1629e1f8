// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry.h"
#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/services.h"
#include "data/storage/app_paths.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/temp_dir.h"
#include "ui/widgets/async_view.h"

#include <QDir>
#include <QEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// What the window showed the first time it was painted.
struct FirstFrame {
    DatabaseGate::View gateView = DatabaseGate::View::loading;
    int visibleLoadingBars = 0;
    QWidget* gateContent = nullptr;
    // Whether the window was shown before the event loop ran.
    bool shownAtOnce = false;
};

class FirstFrameRecorder : public QObject {
public:
    explicit FirstFrameRecorder(QMainWindow* window)
        : window_(window)
    {
        window->installEventFilter(this);
    }
    std::optional<FirstFrame> frame;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !frame) {
            auto* root = window_->centralWidget();
            FirstFrame f;
            f.gateView = testkit::gateView(root);
            f.gateContent = testkit::gateContent(root);
            for (const auto* view : root->findChildren<AsyncView*>())
                f.visibleLoadingBars += view->state() == AsyncView::State::loading && view->isVisible() ? 1 : 0;
            frame = f;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow* window_;
};

// The host's start on a data directory of the test's own, the data written
// beforehand by `prepare` as an earlier run would have left it.
class FirstFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.file(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toUtf8());
    }

    QString databaseFile() const { return AppPaths::resolve().databaseFile(); }

    // Starts the program and waits for the window's first paint.
    FirstFrame start()
    {
        window.setWindowTitle(QStringLiteral("kladdora"));
        window.setGeometry(10, 10, 1280, 720);
        EXPECT_TRUE(startApplication(&window, {}));
        FirstFrameRecorder recorder(&window);
        // Patience far beyond any open, so the window waits for the data.
        showWhenReady(&window, std::chrono::hours(1));
        const bool shownAtOnce = window.isVisible();
        EXPECT_TRUE(waitUntil([&] { return recorder.frame.has_value(); }));
        FirstFrame frame = recorder.frame.value_or(FirstFrame {});
        frame.shownAtOnce = shownAtOnce;
        return frame;
    }

    TempDir dir;
    QMainWindow window;
};

TEST_F(FirstFrameTest, OpenDataIsFirstPaintedAsTheShellWithItsContent)
{
    makePlainDatabase(databaseFile(), [](Services& services) {
        ClassFixtureSize size = ClassFixtureSize::small();
        size.name = QStringLiteral("7b");
        ClassFixtureBuilder(services).build(size);
    });
    const FirstFrame frame = start();
    // The data opens on its worker; the window waited for it.
    EXPECT_FALSE(frame.shownAtOnce);
    EXPECT_EQ(frame.gateView, DatabaseGate::View::page);
    EXPECT_NE(qobject_cast<AppShell*>(frame.gateContent), nullptr);
    EXPECT_EQ(frame.visibleLoadingBars, 0);
}

TEST_F(FirstFrameTest, EncryptedDataIsFirstPaintedAsTheUnlockScreen)
{
    makeEncryptedDatabase(databaseFile(), QStringLiteral("geheim"));
    const FirstFrame frame = start();
    EXPECT_EQ(frame.gateView, DatabaseGate::View::locked);
    EXPECT_NE(frame.gateContent, nullptr);
    EXPECT_EQ(frame.visibleLoadingBars, 0);
}

TEST_F(FirstFrameTest, UnreadableDataIsFirstPaintedAsTheError)
{
    // A directory where the database file belongs.
    ASSERT_TRUE(QDir().mkpath(databaseFile()));
    const FirstFrame frame = start();
    EXPECT_EQ(frame.gateView, DatabaseGate::View::error);
    EXPECT_EQ(frame.visibleLoadingBars, 0);
}

TEST_F(FirstFrameTest, AWindowWithoutTheProgramIsShownAtOnce)
{
    // Nothing loads in it, so there is nothing to wait for.
    showWhenReady(&window, std::chrono::hours(1));
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace kladdora
