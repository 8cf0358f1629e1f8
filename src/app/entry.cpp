// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry.h"

#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "app/single_instance.h"
#include "data/providers/app_state.h"
#include "ui/widgets/async_view.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace kladdora {

namespace {

// Whether the window's first frame would show a loading bar: the gate's while
// the data opens, or one of the page's while its first values arrive.
bool showsLoading(const QWidget* window)
{
    const auto views = window->findChildren<AsyncView*>();
    return std::any_of(views.begin(), views.end(), [window](const AsyncView* view) {
        return view->state() == AsyncView::State::loading && view->isVisibleTo(window);
    });
}

// Shows the window the first time the event loop runs out of work while
// nothing in it is loading any more, or once the patience is used up. Lives
// as a child of the window until then.
class FirstStateWaiter : public QObject {
public:
    FirstStateWaiter(QMainWindow* window, std::chrono::milliseconds patience)
        : QObject(window)
        , window_(window)
        , deadline_(patience)
    {
        // The event loop runs out of work after each step of the start: the
        // data opened, a first value delivered. A timer wakes it when the
        // patience is used up.
        idle_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &FirstStateWaiter::check);
        QTimer::singleShot(patience, this, &FirstStateWaiter::check);
    }

private:
    void check()
    {
        if (done_ || (showsLoading(window_) && !deadline_.hasExpired()))
            return;
        done_ = true;
        disconnect(idle_);
        // Not from inside the event dispatcher's own notification.
        QMetaObject::invokeMethod(
            this,
            [this] {
                window_->show();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    QMainWindow* window_;
    QDeadlineTimer deadline_;
    QMetaObject::Connection idle_;
    bool done_ = false;
};

// The list of installed fonts is read from fontconfig once per process, the
// first time anything is measured: with a few hundred fonts installed, about
// a quarter of the start's work. It is read on a pool thread from here on,
// while this thread opens the data, loads the language and parses the style
// sheet; the first measurement waits for it behind the font database's own
// lock (every function of QFontDatabase is thread-safe).
void readFontsAhead()
{
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

} // namespace

bool startApplication(QMainWindow* window, const QStringList& /*arguments*/)
{
    // The data directory is claimed before anything reads or writes in it.
    std::unique_ptr<DataDirectoryLock> lock;
    try {
        std::unique_ptr<SingleInstance> instance = SingleInstance::claim(AppPaths::resolve().dataDirectory);
        if (!instance)
            return false;
        lock = instance->takeLock();
        instance->setWindow(window);
        instance.release()->setParent(window);
    } catch (const std::exception& e) {
        // A directory that cannot be made: the session tries again and shows
        // the error in the window.
        qWarning("%s", e.what());
    }
    readFontsAhead();
    // The preferences are loaded here, once; everything else reads them
    // through the application state. The arguments are not interpreted.
    auto* root = new RootWidget(AppState::createDefault(std::move(lock)));
    installAppShell(*root);
    // The window, its title ("kladdora") and its geometry belong to the host.
    window->setCentralWidget(root);
    return true;
}

void showWhenReady(QMainWindow* window, std::chrono::milliseconds patience)
{
    if (!showsLoading(window) || !QAbstractEventDispatcher::instance()) {
        window->show();
        return;
    }
    new FirstStateWaiter(window, patience);
}

} // namespace kladdora
