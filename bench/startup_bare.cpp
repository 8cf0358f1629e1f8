// SPDX-License-Identifier: GPL-3.0-or-later
// The bare Qt program the start-up benchmark compares the program with: one
// main window of the program's size holding a label, with the same
// first-frame hook.

#include "host/first_frame_hook.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1280, 720);
    window.setCentralWidget(new QLabel(QStringLiteral("Kladdora")));
    kladdora::FirstFrameHook::installIfAsked(&window);
    window.show();
    return QApplication::exec();
}
