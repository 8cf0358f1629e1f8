#pragma once

// The one header shared between the host program and the application module.

#include <QStringList>

class QMainWindow;

namespace kladdora {

// Builds the application inside the host's main window: loads the preferences,
// creates the application state and sets the root widget as the window's
// central widget. The window stays owned by the host, which also sets its
// title and geometry and shows it once this returns, so that its first frame
// already shows the program.
void startApplication(QMainWindow* window, const QStringList& arguments);

} // namespace kladdora
