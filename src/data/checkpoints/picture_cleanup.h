// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The clean-up of the pictures directory with the knowledge the picture store
// lacks: which pictures the students inside checkpoints refer to.

#include "data/database/app_database.h"
#include "data/storage/app_paths.h"
#include "data/storage/picture_store.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <memory>

namespace kladdora {

// The pictures of the students inside a checkpoint's payload. Throws when the
// payload does not decode.
QSet<QString> picturesInCheckpoint(const QString& payload);

// Deletes the pictures of `store` that no student and no checkpoint refers to;
// see PictureStore::collectGarbage.
QFuture<int> collectUnreferencedPictures(const PictureStore& store, std::shared_ptr<AppDatabase> database);

// Starts the clean-up of unreferenced pictures of the data directory and lets
// it run; its result and errors are ignored. Meant for the session's
// after-open hook.
void startPictureCleanup(const AppPaths& paths, const std::shared_ptr<AppDatabase>& database);

} // namespace kladdora
