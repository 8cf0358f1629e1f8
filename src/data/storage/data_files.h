// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File-system steps the code that replaces data shares: durable writes,
// renames that never fall back to copying, and directories of unique names.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

namespace kladdora::data_files {

std::filesystem::path fsPath(const QString& path);

// True when anything is at the path (a dangling symbolic link included).
bool exists(const QString& path);

// Writes a file that must not exist yet straight under its name, without
// waiting for the disk. syncFiles then makes a batch of such files durable:
// by then the file system writes them out together instead of the writer
// waiting for the disk once per file. A failure removes the part written and
// throws std::runtime_error "Cannot write <path>: …".
void writeNewFile(const QString& path, const QByteArray& bytes);

// The same for bytes that arrive in pieces: `next` fills the buffer it is
// given (at most its size) and answers how many bytes it put there, 0 at
// the end; what it throws removes the part written and is passed on.
void writeNewFile(const QString& path, const std::function<qint64(char* buffer, qint64 size)>& next);

// Flushes each file's data to disk. Throws std::runtime_error when one cannot.
void syncFiles(const QStringList& paths);

// Renames a file or directory; both places lie in one file system, so the
// move is atomic. Throws std::runtime_error "Cannot move <from> to <to>: …".
void move(const QString& from, const QString& to);

// Called before every move with its two places; throwing from it makes the
// move fail as the file system would (a file held open by another program).
// For tests of the failures a switch of the data must survive; none by
// default. Not thread-safe: set it while nothing moves.
using MoveHook = std::function<void(const QString& from, const QString& to)>;
void setMoveHook(MoveHook hook);

// Creates `base`, or when that exists "<base>-2", "<base>-3", …, with its
// parents, and answers the path it created. Creating is the test, so two
// callers never get the same directory.
QString createUniqueDirectory(const QString& base);

} // namespace kladdora::data_files
