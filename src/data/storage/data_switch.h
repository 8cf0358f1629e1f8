// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replacing the whole data (a backup installed, a set of replaced data
// brought back) so that the data directory always holds either the old data
// or the new, each complete, whenever the program is cut short.
//
// The new database and pictures are first built in "incoming/" beside the
// current data and synced to disk; the current data is not touched meanwhile,
// and an "incoming/" left without a marker is simply removed. Then the switch:
// the marker "switch.json" is written, naming the directory below
// "replaced/" that takes the current data; the current database, journal and
// pictures move there, the new pictures and database move in (the database
// last), and the marker goes. Every step is a rename within one file system.
// A marker found at the next start means a switch was cut short; since the
// new data was complete before the marker was written, the switch is
// finished from wherever it stopped. A switch that fails while the program
// runs (a picture held open by another program) is undone instead, move by
// move, and its error raised.
//
// All of it runs while no connection to the database is open and the data
// directory's lock is held.

#include "data/storage/app_paths.h"

#include <QDateTime>
#include <QString>

namespace kladdora {

inline constexpr const char* kIncomingDirName = "incoming";
inline constexpr const char* kSwitchMarkerName = "switch.json";

// An empty "incoming/" in the data directory (what an earlier, cut-short
// preparation left there is removed first); answers its path. Throws
// std::runtime_error.
QString prepareIncoming(const AppPaths& paths);

// Removes "incoming/" with everything in it, ignoring failures: the
// preparation failed and the current data stays as it is.
void discardIncoming(const AppPaths& paths);

// Puts the complete data in "incoming/" in place of the current data, which
// moves into a new directory named paths.replacedDir(now) (or with "-2", …
// appended) that is answered; `consumedSet`, when given, is a directory below
// "replaced/" whose content was linked into "incoming/" and that is removed
// once the switch is done. On a failure the moves done are undone and the
// error is raised; should undoing fail too, the marker stays and the next
// start finishes the switch.
QString switchToIncoming(const AppPaths& paths, const QDateTime& now, const QString& consumedSet = {});

// At start-up, before the database is opened: finishes a switch that was cut
// short, or removes an "incoming/" that never got as far as a switch (and
// the empty directory below "replaced/" that it may have left). Answers
// whether a switch was finished. Throws std::runtime_error when a step
// fails; the marker then stays for the next try.
bool finishInterruptedSwitch(const AppPaths& paths);

} // namespace kladdora
