#include "app/entry.h"
#include "host/qt_file_dialogs.h"
#include "ui/platform/file_dialogs.h"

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

    kladdora::startApplication(&window, QApplication::arguments());
    window.show();
    const int code = QApplication::exec();
    kladdora::setFileDialogs(nullptr);
    return code;
}
