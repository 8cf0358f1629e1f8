#include "app/entry.h"

#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/app_state.h"

#include <QMainWindow>

namespace kladdora {

void startApplication(QMainWindow* window, const QStringList& /*arguments*/)
{
    // The preferences are loaded here, once; everything else reads them
    // through the application state. The arguments are not interpreted.
    auto* root = new RootWidget(AppState::createDefault());
    installAppShell(*root);
    // The window, its title ("kladdora") and its geometry belong to the host.
    window->setCentralWidget(root);
}

} // namespace kladdora
