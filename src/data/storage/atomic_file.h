// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace kladdora {

class FileError;

// Writes `bytes` to `path` so that the name never shows a partial file: they
// go to a temporary file beside it, which is flushed, synced to disk and
// renamed over the name only when everything was written. A failure (a
// full disk, no permission) removes the temporary file and leaves a file
// that was at `path` exactly as it was. Throws std::runtime_error
// "Cannot write <path>: <reason>".
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a copy of the file `source`, read and written a piece at a
// time, so memory stays small whatever the file's size. A file that cannot
// be read throws std::runtime_error "Cannot read <source>: <reason>".
void copyFileAtomically(const QString& source, const QString& path);

// The FileError "Cannot write <path>: <reason>" of a write to `file` that
// failed with `systemError` (errno, taken right after the failed call): no
// permission when the device says so, else what the system error means.
FileError writeErrorOf(const QFileDevice& file, const QString& path, int systemError);

// Makes finished renames in the directory durable: on POSIX systems a
// directory entry is only safe on disk once the directory itself is synced.
// Failures (file systems that do not support it) are ignored; the files
// themselves are synced already.
void syncDirectory(const QString& directory);

} // namespace kladdora
