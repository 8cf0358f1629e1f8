// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The description a backup archive carries in its entry "manifest.json":
//
//   {"app":"kladdora","format":1,"schemaVersion":2,
//    "createdAt":"2025-03-01T13:05:09.250Z","encrypted":false}
//
// Keys are written in this order. "createdAt" is the moment of the export in
// UTC with always three digits of milliseconds (QDateTime holds no finer
// time). "encrypted" tells whether the database file in the archive is
// encrypted, so the program can ask for its password after installing it.

#include "data/database/app_database.h"

#include <QByteArray>
#include <QDateTime>

#include <stdexcept>
#include <string>

namespace kladdora {

// A file that this program cannot install as a backup. reason() is "invalid"
// (not a backup at all, or damaged) or "newerVersion" (written by a later
// version of the program); what() is "Invalid backup (<reason>)". detail()
// names what was wrong, for logs and tests; it is not meant for the user.
class InvalidBackupException : public std::runtime_error {
public:
    static InvalidBackupException invalid(std::string detail);
    static InvalidBackupException newerVersion(std::string detail);

    const std::string& reason() const { return reason_; }
    const std::string& detail() const { return detail_; }

private:
    InvalidBackupException(std::string reason, std::string detail);

    std::string reason_;
    std::string detail_;
};

struct BackupManifest {
    static constexpr const char* appName = "kladdora";
    // The archive layout this program writes and the newest it reads.
    static constexpr int currentFormat = 1;

    int format = currentFormat;
    int schemaVersion = AppDatabase::schemaVersion;
    // Decoded manifests hold local time; the instant is what counts.
    QDateTime createdAt;
    bool encrypted = false;

    // The JSON text, UTF-8. Throws std::invalid_argument for an invalid time.
    QByteArray encode() const;

    // Reads a manifest. Throws InvalidBackupException:
    //  - invalid: not a UTF-8 JSON object, "app" is not "kladdora", a key is
    //    missing or of the wrong type, "format" or "schemaVersion" below 1,
    //    "createdAt" is not an ISO-8601 date with a time;
    //  - newerVersion: "format" above currentFormat (checked right after
    //    "app", since a later format may have other keys), or, once all keys
    //    have been read, "schemaVersion" above the database schema version.
    // Keys it does not know are ignored.
    static BackupManifest decode(const QByteArray& json);

    bool operator==(const BackupManifest&) const = default;
};

} // namespace kladdora
