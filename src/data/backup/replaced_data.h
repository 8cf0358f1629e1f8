#pragma once

// The data a backup installation (or a restore) replaced. Nothing is deleted:
// the database file, its journal and the pictures directory are moved into a
// directory of their own below "replaced/" in the data directory, named by
// the local time, from where they can be restored.

#include "data/storage/app_paths.h"

#include <QDateTime>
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

// Moves the database file, its journal and the pictures directory, each if
// it is there, into a new directory named paths.replacedDir(now), or with
// "-2", "-3", … appended when that name is taken (two replacements within one
// second never share a directory). Answers the directory, or an empty string
// when there was nothing to move (then no directory is left behind). A
// failure stops there: what was moved stays where it went, and the error is
// raised. Run only while no connection to the database is open.
QString moveDataAside(const AppPaths& paths, const QDateTime& now);

// Every directory directly below "replaced/", newest first (by the time in
// the name, then by the number appended; those named otherwise last). Throws
// when a database file found there cannot be read.
QList<ReplacedDataSet> listReplacedData(const AppPaths& paths);

// Brings a set back: moves the current data aside as moveDataAside does,
// moves the set's database file, journal and pictures directory into the data
// directory (an empty pictures directory when it had none) and removes the
// set's directory once it is empty. Refuses with std::runtime_error, changing
// nothing, when the directory is not directly below "replaced/" of these paths
// or holds no database file. Run while no connection is open (a
// DatabaseSession::replaceData action).
void restoreReplacedData(
    const ReplacedDataSet& set, const AppPaths& paths, const QDateTime& now = QDateTime::currentDateTime());

} // namespace kladdora
