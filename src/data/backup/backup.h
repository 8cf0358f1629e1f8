// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exporting the data to a backup file, reading one back and installing it.
// The archive itself is described in backup_archive.h; what an installation
// replaces stays reachable (replaced_data.h).

#include "data/backup/backup_archive.h"
#include "data/database/app_database.h"
#include "data/storage/app_paths.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace kladdora {

// Writes a backup of the open database and the pictures of `paths` to
// `file`. On the database worker, inside one transaction, the database file
// is copied and the pictures linked into a temporary directory in the data
// directory (the transaction keeps every write out until they are taken);
// the archive is then written from them on the thread pool, a piece at a
// time, so neither the UI thread nor the worker waits for it and memory
// stays small whatever the data's size. The file is written through a
// temporary file that replaces it only when complete: a failed export leaves
// a file that was there exactly as it was, and no partial file. Errors reach
// the future ("Cannot write <file>: <reason>").
QFuture<void> exportBackup(std::shared_ptr<AppDatabase> database, AppPaths paths, QString file);

// Reads and checks a backup file on the thread pool (readBackupFile): the
// contents refer to the file, which must stay as it is until they are
// installed. Any failure, an unreadable file included, is an
// InvalidBackupException.
QFuture<BackupContents> readBackup(QString file);

// checkIncomingDatabase for the backup's "database.sqlite", held or
// unpacked from its archive file. Blocking; run it off the UI thread.
void checkBackupDatabase(const BackupContents& contents, const std::optional<QString>& password);

// Puts a backup in place of the current data: builds the new database and
// pictures ("database.sqlite", and each "pictures/…" entry under its base
// name; other entries are ignored) beside the current data, syncs them to
// disk, then switches (data_switch.h): the current data moves into a
// directory below "replaced/" named by `now`, from where it can be restored.
// Contents without a database or with an unsafe picture name are refused with
// InvalidBackupException before anything is written. A failure while the
// new data is built leaves the current data as it was; a failed switch is
// undone. Blocking; run it while no connection is open, as a
// DatabaseSession::replaceData action.
void installBackup(
    const BackupContents& contents, const AppPaths& paths, const QDateTime& now = QDateTime::currentDateTime());

} // namespace kladdora
