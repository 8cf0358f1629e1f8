#include "app/entry.h"

#include <QLabel>
#include <QMainWindow>

namespace kladdora {

void startApplication(QMainWindow* window, const QStringList& /*arguments*/)
{
    window->setCentralWidget(new QLabel(QStringLiteral("Kladdora")));
}

} // namespace kladdora
