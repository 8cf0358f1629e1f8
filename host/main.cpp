// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry.h"
#include "host/first_frame_hook.h"
#include "host/qt_file_dialogs.h"
#include "host/qt_print_service.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/print_service.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

#ifdef _WIN32
#include "host/sparkle_update_backend.h"
#include "host/windows/win32_host.h"
#include "host/windows_theme_filter.h"

#include <string>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    kladdora::win32::attachConsole();
    kladdora::win32::allowForegroundHandOver();
    const kladdora::win32::ComApartment comApartment;
#endif
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("net.vostrel"));
    QApplication::setApplicationName(QStringLiteral("Kladdora"));
    // The desktop entry's name: Wayland's app id, the icon of the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.vostrel.Kladdora"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, 1280, 720);
#ifdef _WIN32
    // The native window now (Qt keeps the geometry in logical pixels), so
    // that its first frame already has the title bar in the system's colours.
    if (window.winId() == 0)
        return 1;
    kladdora::win32::applyTitleBarTheme(reinterpret_cast<void*>(window.winId()));
#endif

    // The platform services, before the application can ask for them.
    kladdora::setFileDialogs(std::make_shared<kladdora::QtFileDialogs>());
    kladdora::setPrintService(std::make_shared<kladdora::QtPrintService>());

#ifdef _WIN32
    kladdora::setUpdateBackendFactory(&kladdora::SparkleUpdateBackend::create);
    kladdora::WindowsThemeFilter themeFilter;
    application.installNativeEventFilter(&themeFilter);
    QStringList arguments;
    for (const std::string& argument : kladdora::win32::commandLineArguments())
        arguments.append(QString::fromStdString(argument));
    const bool started = kladdora::startApplication(&window, arguments);
#else
    const bool started = kladdora::startApplication(&window, QApplication::arguments());
#endif
    if (!started) {
        // Another Kladdora works on this data and now shows its window.
#ifdef _WIN32
        kladdora::setUpdateBackendFactory(nullptr);
#endif
        kladdora::setPrintService(nullptr);
        kladdora::setFileDialogs(nullptr);
        return 0;
    }
    // Off unless the start-up benchmark asks for it; see first_frame_hook.h.
    kladdora::FirstFrameHook::installIfAsked(&window);
    // The window appears with its first real state, not empty or loading.
    kladdora::showWhenReady(&window);
    const int code = QApplication::exec();
#ifdef _WIN32
    kladdora::setUpdateBackendFactory(nullptr);
#endif
    kladdora::setPrintService(nullptr);
    kladdora::setFileDialogs(nullptr);
    return code;
}
