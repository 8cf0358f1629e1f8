// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data a backup installation (or a restore) replaced. Nothing is deleted
// by the program on its own: the database file, its journal and the pictures
// directory are moved into a directory of their own below "replaced/" in the
// data directory, named by the local time, from where they can be restored.

#include "data/storage/app_paths.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

namespace kladdora {

struct ReplacedDataSet {
    QString directory;
    // The local time its name gives; invalid for a directory named otherwise.
    QDateTime time;
    // The bytes of all regular files in it, at any depth.
    qint64 size = 0;
    // Whether it holds a database file (sets without one are listed too).
    bool hasDatabase = false;
    bool encrypted = false; // of the database file; false without one

    bool operator==(const ReplacedDataSet&) const = default;
};

// Every directory directly below "replaced/", newest first (by the time in
// the name, then by the number appended; those named otherwise last). Throws
// when a database file found there cannot be read.
QList<ReplacedDataSet> listReplacedData(const AppPaths& paths);

// listReplacedData on the thread pool, for screens; a failure to read the
// sets gives an empty list (the list is an offer, nothing depends on it).
QFuture<QList<ReplacedDataSet>> readReplacedData(const AppPaths& paths);

// Brings a set back: its database file, journal and pictures are linked
// into the new data beside the current data, which then switches over
// (data_switch.h) and moves into a new directory below "replaced/" named by
// `now`; the set's directory goes once the switch is done. Refuses with
// std::runtime_error, changing nothing, when the directory is not directly
// below "replaced/" of these paths or holds no database file. Run while no
// connection is open (a DatabaseSession::replaceData action).
void restoreReplacedData(
    const ReplacedDataSet& set, const AppPaths& paths, const QDateTime& now = QDateTime::currentDateTime());

// Deletes a set for good, after the same checks as restoreReplacedData (a
// directory directly below "replaced/" of these paths; a set without a
// database may be deleted too). Throws std::runtime_error, deleting
// nothing, when the directory is not such a set, or when deleting fails
// part-way.
void deleteReplacedData(const ReplacedDataSet& set, const AppPaths& paths);

} // namespace kladdora
