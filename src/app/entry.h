// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one header shared between the host program and the application module.

#include <QStringList>

#include <chrono>

class QMainWindow;

namespace kladdora {

// Builds the application inside the host's main window: claims the data
// directory, loads the preferences, creates the application state and sets
// the root widget as the window's central widget. The window stays owned by
// the host, which also sets its title and geometry.
// Returns false, having built nothing and touched no file, when another
// running Kladdora works on the same data directory: that one has been asked
// to bring its window to the front, and the host ends with exit code 0.
[[nodiscard]] bool startApplication(QMainWindow* window, const QStringList& arguments);

// How long the window waits for its first real state before it shows the
// loading bar instead.
inline constexpr std::chrono::milliseconds kFirstStatePatience {1000};

// Shows the window (made by startApplication) once its first frame has a real
// state to show: the unlock screen, the page with its content, or the error
// about the data, never the empty window nor the loading bars of a data open
// that is about to finish. Opening the data usually takes a few milliseconds;
// when it takes longer than `patience` (a slow disk, a large migration), the
// window appears with the loading bar, which is a designed state of its own.
// Returns at once; the window appears from the event loop.
void showWhenReady(QMainWindow* window, std::chrono::milliseconds patience = kFirstStatePatience);

} // namespace kladdora
