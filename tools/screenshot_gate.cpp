// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the views of the database gate offscreen at the window's size and
// writes them as PNGs, for looking at the start-up screens without a display:
//
//   screenshot_gate [output directory]      (default: /work/shots)
//
// Everything runs against a temporary data directory and preferences file.

#include "app/gate/database_gate.h"
#include "app/gate/unlock_screen.h"
#include "app/root_widget.h"
#include "data/providers/app_state.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/fixture_data_dir.h"
#include "testkit/offscreen_application.h"
#include "testkit/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// The host's window with the root in it, over the data directory `data`.
struct Window {
    explicit Window(const QString& data, const QString& preferences)
    {
        auto state = std::make_unique<AppState>(Preferences::loadFile(preferences), AppPaths {data});
        root = new RootWidget(std::move(state));
        window.setCentralWidget(root);
        window.setWindowTitle(RootWidget::title());
        window.setGeometry(10, 10, 1280, 720);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    bool save(const QString& file)
    {
        settle();
        const bool ok = window.grab().save(file);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
        return ok;
    }

    QMainWindow window;
    RootWidget* root = nullptr;
};

void fill(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraScreenshots"));

    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shots");
    QDir().mkpath(outDir);
    const auto out = [&](const char* name) { return QDir(outDir).filePath(QString::fromLatin1(name)); };

    TempDir temp;
    const QString preferences = temp.file(QStringLiteral("prefs.ini"));
    bool ok = true;

    // Loading: the first moment of a new data directory.
    {
        Window w(temp.file(QStringLiteral("new")), preferences);
        ok &= w.save(out("gate_loading.png"));
        ok &= waitUntil([&] { return testkit::gateView(w.root) == DatabaseGate::View::page; });
        ok &= w.save(out("gate_page.png"));
    }

    // Locked: an encrypted database file.
    {
        const FixtureDataDir locked({.classes = false, .password = QStringLiteral("geheim")});
        Window w(locked.paths().dataDirectory, preferences);
        ok &= waitUntil([&] { return testkit::gateView(w.root) == DatabaseGate::View::locked; });
        ok &= w.save(out("gate_unlock.png"));

        UnlockScreen* screen = testkit::gateUnlockScreen(w.root);
        QTest::keyClicks(testkit::child<QLineEdit>(screen, "passwordField"), QStringLiteral("falsch"));
        ok &= w.save(out("gate_unlock_typed.png"));
        QTest::keyClick(testkit::child<QLineEdit>(screen, "passwordField"), Qt::Key_Return);
        ok &= waitUntil([&] { return !screen->isBusy(); });
        ok &= w.save(out("gate_unlock_wrong.png"));
    }

    // Error: a database file whose first page was overwritten.
    {
        const QString data = temp.file(QStringLiteral("corrupt"));
        const QString file = AppPaths {data}.databaseFile();
        makePlainDatabase(file);
        QFile f(file);
        if (f.open(QIODevice::ReadWrite) && f.seek(100))
            f.write(QByteArray(3996, '\x7F'));
        f.close();

        Window w(data, preferences);
        ok &= waitUntil([&] { return testkit::gateView(w.root) == DatabaseGate::View::error; });
        ok &= w.save(out("gate_error.png"));
    }

    // Error: a plain header with nothing readable behind it.
    {
        const QString data = temp.file(QStringLiteral("garbage"));
        QDir().mkpath(data);
        QByteArray bytes("SQLite format 3", 16);
        while (bytes.size() < 4096)
            bytes.append(char(0x5A ^ (bytes.size() * 31)));
        fill(AppPaths {data}.databaseFile(), bytes);

        Window w(data, preferences);
        ok &= waitUntil([&] { return testkit::gateView(w.root) == DatabaseGate::View::error; });
        ok &= w.save(out("gate_error_garbage.png"));
    }

    return ok ? 0 : 1;
}
