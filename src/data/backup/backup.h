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

namespace kladdora {

// Writes a backup of the open database and the pictures of `paths` to
// `file`. On the database worker, inside one transaction, the database file
// is read whole (the transaction keeps every write out until it is read);
// the archive is then built and written on the thread pool, so neither the
// UI thread nor the worker waits for it. The file is written through a
// temporary file that replaces it only when complete: a failed export leaves
// a file that was there exactly as it was, and no partial file. Errors reach
// the future ("Cannot write <file>: <reason>").
QFuture<void> exportBackup(std::shared_ptr<AppDatabase> database, AppPaths paths, QString file);

// Reads and checks a backup file on the thread pool (readBackupBytes). Any
// failure, an unreadable file included, is an InvalidBackupException.
QFuture<BackupContents> readBackup(QString file);

// Puts a backup in place of the current data: moves the current data aside
// (moveDataAside, named by `now`), creates an empty pictures directory and
// writes, in archive order, "database.sqlite" as the database file and each
// "pictures/…" entry under its base name into the pictures directory; other
// entries are ignored. The database file is synced to disk before it gets its
// name; the pictures go straight into the new directory and are synced
// together before the call returns.
// Contents without a database or with an unsafe picture name are refused with
// InvalidBackupException before anything is moved. A later failure stops
// there (what was moved aside stays) and is raised. Blocking; run it while no
// connection is open, as a DatabaseSession::replaceData action.
void installBackup(
    const BackupContents& contents, const AppPaths& paths, const QDateTime& now = QDateTime::currentDateTime());

} // namespace kladdora
