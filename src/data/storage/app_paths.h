// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace kladdora {

// The data directory and the places in it.
struct AppPaths {
    QString dataDirectory;

    // The platform's per-user application-data directory; creates nothing.
    static AppPaths resolve();

    QString databaseFile() const;
    QString pictures() const;
    // Where a backup installation moves the data it replaces: "replaced/"
    // plus the local time as 2025-03-01T14-05-09.
    QString replacedDir(const QDateTime& time) const;
    // The template (for QTemporaryDir) of the directory where an export puts
    // its copies of the database and the pictures while it writes the
    // archive: in the data directory, so pictures are hard links and the
    // copy lies on the file system that holds the data.
    QString exportWorkTemplate() const;

    // At start-up, with the data directory's lock held: removes the working
    // directories of exports that a crash or a power cut ended before they
    // could clean up (each holds a copy of the database). What cannot be
    // removed stays for the next start; nothing is thrown.
    void removeInterruptedExports() const;
};

inline constexpr const char* kDatabaseFileName = "kladdora.sqlite";

} // namespace kladdora
