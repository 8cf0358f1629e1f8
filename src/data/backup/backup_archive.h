// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A backup is one ZIP archive that holds everything needed to bring back all
// data. It is written from files and read from its file a piece at a time,
// so memory stays small whatever the data's size; the forms that build and
// read it wholly in memory remain for small archives. Its entries, in this
// order, all with the Unix mode 0644:
//   "manifest.json"        the manifest (backup_manifest.h), deflated;
//   "database.sqlite"      every byte of the database file, deflated;
//   "pictures/<name>"      one entry per picture file, stored uncompressed
//                          (JPEG does not shrink).

#include "data/backup/backup_manifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace kladdora {

inline constexpr const char* kManifestEntry = "manifest.json";
inline constexpr const char* kDatabaseEntry = "database.sqlite";
inline constexpr const char* kPicturesPrefix = "pictures/";

struct BackupEntry {
    QString name;
    QByteArray bytes;

    bool operator==(const BackupEntry&) const = default;
};

// What a backup holds: the manifest, and every other entry (the database,
// the pictures and anything else) in archive order.
struct BackupContents {
    BackupManifest manifest;
    QList<BackupEntry> entries;
    // Read from a file (readBackupFile): the archive, from which the entries'
    // bytes are read when they are written out; their `bytes` stay empty.
    // Empty when the bytes are held.
    QString archive = {};

    // The first entry of that name, or null.
    const BackupEntry* entry(const QString& name) const;

    bool operator==(const BackupContents&) const = default;
};

// An entry whose bytes lie in a file.
struct BackupFile {
    QString name;
    QString path;
};

// Generous: a class's data is a few megabytes, its pictures some more.
inline constexpr std::uint64_t kBackupSizeLimit = std::uint64_t(4) << 30;
inline constexpr std::uint64_t kManifestSizeLimit = std::uint64_t(1) << 20;

// The archive: "manifest.json", then the entries in their order; entries
// below "pictures/" are stored, the others deflated. Throws
// std::runtime_error when libzip fails.
QByteArray buildBackupArchive(const BackupContents& contents);

// The same archive of `manifest` and `files`, written to `file` with each
// entry read from its file while it is compressed. Written like
// writeFileAtomically: a temporary file beside `file`, synced, replaces it
// only when complete; on failure an existing file stays as it was. Throws
// FileError "Cannot write <file>: <reason>", std::runtime_error when libzip
// fails or an entry's file cannot be read.
void writeBackupArchive(const QString& file, const BackupManifest& manifest, const QList<BackupFile>& files);

// Reads an archive; no I/O, and safe for any bytes whatever: memory use is
// bounded by the archive's size plus `sizeLimit`. Throws
// InvalidBackupException, "newerVersion" as the manifest decides (before the
// other entries are unpacked), "invalid" for anything else: bytes that are not
// a ZIP archive or that libzip cannot read, no "manifest.json" or no
// "database.sqlite", an unusable manifest, two entries of one name, a
// manifest above kManifestSizeLimit, entries whose stated uncompressed sizes
// add up to more than `sizeLimit` (checked before anything is unpacked), an
// entry that unpacks to another size than it states, and entry names that
// could lead outside the data directory (see pictureFileName). The database
// bytes are not looked at.
BackupContents readBackupBytes(const QByteArray& archive, std::uint64_t sizeLimit = kBackupSizeLimit);

// The same checks on the archive file `file`, every entry unpacked once to
// check it but not kept; the contents refer to the file (their `archive`).
// A file that cannot be read is "invalid" as well.
BackupContents readBackupFile(const QString& file, std::uint64_t sizeLimit = kBackupSizeLimit);

// Writes the bytes of each entry for which `target` answers a path to a new
// file there (data_files::writeNewFile), in archive order; an empty path
// skips the entry. Bytes from the archive file are checked again as they
// are unpacked (size, checksum, the limits of readBackupFile): a file that
// no longer holds what was read is InvalidBackupException "invalid", with
// the part written removed. Write failures are FileErrors.
void writeBackupEntries(const BackupContents& contents, const std::function<QString(const BackupEntry&)>& target);

// The file name under which the entry "pictures/…" is installed: its base
// name ("pictures/sub/a.jpg" → "a.jpg"). Empty (unsafe) when the entry name
// is absolute or holds a backslash, or when the base name is empty, "." or
// ".." or not a plain name for the picture store (a drive colon).
QString pictureFileName(QStringView entryName);

} // namespace kladdora
