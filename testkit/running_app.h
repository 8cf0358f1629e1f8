// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program for widget tests: the root widget with the shell over a
// temporary data directory and preference file, shown at 1280 × 720, with
// the data open.

#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/storage/preferences.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/find_child.h"
#include "testkit/temp_dir.h"
#include "ui/framework/router.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kladdora::testkit {

class RunningApp {
public:
    // Starts the program and waits until the shell is shown. `fill`, when
    // given, first writes to the data as an earlier run of the program would
    // have.
    explicit RunningApp(const DatabaseFill& fill = {})
        : RunningApp(Prepare {}, [&] {
            if (fill)
                makePlainDatabase(paths().databaseFile(), fill);
        })
    {
    }

    // The same on a copy of the database file `databaseFile`.
    explicit RunningApp(const QString& databaseFile)
        : RunningApp(Prepare {}, [&] {
            QDir().mkpath(QFileInfo(paths().databaseFile()).absolutePath());
            if (!QFile::copy(databaseFile, paths().databaseFile()))
                throw std::runtime_error("the database file could not be copied");
        })
    {
    }

    AppPaths paths() const { return AppPaths {dir.file(QStringLiteral("data"))}; }
    AppShell* shell() const { return qobject_cast<AppShell*>(gatePage(root.get())); }
    AppState& state() const { return root->state(); }
    const Services& services() const { return state().data().services(); }
    Router& router() const { return shell()->router(); }
    // The page the shell shows for the current location.
    QWidget* page() const { return child<RouterView>(shell(), "routerView")->currentScreen(); }

    // Goes to `location` and answers the page shown there as a T (null when
    // it is another kind of page).
    template <typename T> T* open(const QString& location)
    {
        router().go(location);
        return qobject_cast<T*>(page());
    }

    TempDir dir;
    std::unique_ptr<RootWidget> root;

private:
    struct Prepare { };
    RunningApp(Prepare, const std::function<void()>& prepare)
    {
        prepare();
        auto state = std::make_unique<AppState>(Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))), paths());
        root = std::make_unique<RootWidget>(std::move(state));
        installAppShell(*root);
        root->resize(1280, 720);
        root->show();
        if (!waitUntil([&] { return shell() != nullptr; }))
            throw std::runtime_error("the shell did not appear");
    }
};

} // namespace kladdora::testkit
