#include "app/entry.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("net.vostrel"));
    QApplication::setApplicationName(QStringLiteral("Kladdora"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, 1280, 720);

    kladdora::startApplication(&window, QApplication::arguments());
    window.show();
    return QApplication::exec();
}
