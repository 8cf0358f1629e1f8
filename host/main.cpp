#include "app/entry.h"
#include "host/first_frame_hook.h"
#include "host/qt_file_dialogs.h"
#include "host/qt_print_service.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/print_service.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("net.vostrel"));
    QApplication::setApplicationName(QStringLiteral("Kladdora"));
    // The desktop entry's name: Wayland's app id, the icon of the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.vostrel.Kladdora"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, 1280, 720);

    // The platform services, before the application can ask for them.
    kladdora::setFileDialogs(std::make_shared<kladdora::QtFileDialogs>());
    kladdora::setPrintService(std::make_shared<kladdora::QtPrintService>());

    kladdora::startApplication(&window, QApplication::arguments());
    // Off unless the start-up benchmark asks for it; see first_frame_hook.h.
    kladdora::FirstFrameHook::installIfAsked(&window);
    // The window appears with its first real state, not empty or loading.
    kladdora::showWhenReady(&window);
    const int code = QApplication::exec();
    kladdora::setPrintService(nullptr);
    kladdora::setFileDialogs(nullptr);
    return code;
}
