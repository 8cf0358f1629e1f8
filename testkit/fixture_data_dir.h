// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A temporary data directory for running the whole program on, removed with
// the object: "data/" holding a database with a handful of realistic classes
// of different years and sizes (built with the class fixture), checkpoints
// over the past weeks and one deleted class ("9c"), optionally encrypted,
// and beside it a preferences file that does not exist yet.

#include "data/storage/app_paths.h"
#include "testkit/temp_dir.h"

#include <QString>

#include <optional>

namespace kladdora::testkit {

struct FixtureDataOptions {
    // The classes; without them the database is empty.
    bool classes = true;
    // Encrypts the database with this password.
    std::optional<QString> password;
};

class FixtureDataDir {
public:
    explicit FixtureDataDir(const FixtureDataOptions& options = {});

    AppPaths paths() const { return AppPaths {dir_.file(QStringLiteral("data"))}; }
    QString preferencesFile() const { return dir_.file(QStringLiteral("prefs.ini")); }

private:
    TempDir dir_;
};

} // namespace kladdora::testkit
