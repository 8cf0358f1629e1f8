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
};

inline constexpr const char* kDatabaseFileName = "kladdora.sqlite";

} // namespace kladdora
