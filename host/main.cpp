#include "app/entry.h"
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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, 1280, 720);

    // The platform services, before the application can ask for them.
    kladdora::setFileDialogs(std::make_shared<kladdora::QtFileDialogs>());
    kladdora::setPrintService(std::make_shared<kladdora::QtPrintService>());

    kladdora::startApplication(&window, QApplication::arguments());
    window.show();
    const int code = QApplication::exec();
    kladdora::setPrintService(nullptr);
    kladdora::setFileDialogs(nullptr);
    return code;
}
