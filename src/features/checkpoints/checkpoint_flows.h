// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the checkpoint screens do with a checkpoint. Each flow asks first
// (a dialog over `context`, the widget that started it) and then runs the
// repository operation as a guarded write: a failure shows its notice and
// changes nothing else. A flow whose widget has gone away by the time the
// question is answered stops quietly.

#include "data/checkpoints/checkpoint_info.h"

#include <cstdint>

class QWidget;

namespace kladdora {

class AppState;
class CreateCheckpointDialog;
class Router;

// Asks for an optional label and stores a manual checkpoint of the class
// with it ("Sicherungspunkt erstellt"). Returns the opened dialog, which
// deletes itself when it closes.
CreateCheckpointDialog* createCheckpoint(QWidget* context, AppState& state, std::int64_t classId);

// Asks "Sicherungspunkt wiederherstellen?", restores the checkpoint's class
// ("Sicherungspunkt wiederhergestellt") and goes to the restored class. The
// navigation happens also when the page was closed meanwhile: the restore
// went through and its class is what the teacher wants to see.
void restoreCheckpoint(QWidget* context, AppState& state, Router& router, const CheckpointInfo& checkpoint);

// Asks "Sicherungspunkt löschen?" (destructive: Enter cancels) and deletes the
// checkpoint for good; the lists follow by themselves.
void deleteCheckpoint(QWidget* context, AppState& state, const CheckpointInfo& checkpoint);

} // namespace kladdora
