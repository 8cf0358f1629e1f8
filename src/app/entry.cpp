#include "app/entry.h"

#include "app/app_shell.h"
#include "app/app_state.h"
#include "app/kladdora_app.h"

#include <QMainWindow>

namespace kladdora {

void startApplication(QMainWindow* window, const QStringList& /*arguments*/)
{
    // The preferences are loaded here, once; everything else reads them
    // through the application state. The arguments are not interpreted.
    auto* root = new KladdoraApp(AppState::createDefault());
    installAppShell(*root);
    window->setCentralWidget(root);
    window->setWindowTitle(KladdoraApp::title());
}

} // namespace kladdora
