// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/data_files.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace kladdora::data_files {

// Writes new files, flushes them to disk, renames entries and claims unused directory names,
// turning failures into exceptions. Writing and syncing are separate steps: writeNewFile only
// hands the bytes to the operating system, so syncFiles must follow before they can be relied on
// after a power loss. The one state kept between calls is the move hook, which move consults
// before it renames.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool exists(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(fsPath(path), error);
    // Tested before the error, because a missing path may set the error code too and is an
    // ordinary answer here.
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
    if (error)
        throw FileError::fromErrorCode(error, "Cannot look at " + path.toStdString());
    return true;
}

void writeNewFile(const QString& path, const QByteArray& bytes)
{
    qint64 written = 0;
    // Serves the array piece by piece: 1.5 MiB goes out as 1048576, 524288 and then 0 bytes, which
    // ends the loop. An empty array gives 0 at once and leaves an empty file.
    writeNewFile(path, [&bytes, &written](char* buffer, qint64 size) {
        const qint64 piece = std::min(size, qint64(bytes.size()) - written);
        std::memcpy(buffer, bytes.constData() + written, static_cast<std::size_t>(piece));
        written += piece;
        return piece;
    });
}

void writeNewFile(const QString& path, const std::function<qint64(char* buffer, qint64 size)>& next)
{
    QFile file(path);
    // NewOnly refuses an existing file, and this throws before any clean-up code, so that file is
    // not removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const int systemError = errno;
        throw FileError(FileError::problemOf(systemError),
            "Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    const auto fail = [&file, &path] {
        // Error number and text are taken first, since close and remove can overwrite them.
        const int systemError = errno;
        const QString why = file.errorString();
        file.close();
        file.remove();
        throw FileError(
            FileError::problemOf(systemError), "Cannot write " + path.toStdString() + ": " + why.toStdString());
    };
    constexpr qint64 chunk = qint64(1) << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    try {
        for (;;) {
            const qint64 got = next(buffer.data(), chunk);
            if (got == 0)
                break;
            if (file.write(buffer.constData(), got) != got)
                fail();
        }
    } catch (...) {
        // Already done when the write itself failed.
        file.close();
        file.remove();
        throw;
    }
    // QFile buffers writes, so an error in the last bytes may surface only here, outside the try;
    // fail does the removing.
    if (!file.flush())
        fail();
}

void syncFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        // ReadWrite keeps the content; WriteOnly alone would truncate it.
        bool synced = file.open(QIODevice::ReadWrite);
#if defined(Q_OS_UNIX)
        synced = synced && ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
        synced = synced && ::_commit(file.handle()) == 0;
#endif
        if (!synced)
            throw FileError::fromErrno(errno, "Cannot write " + path.toStdString() + " to disk");
    }
}

namespace {

MoveHook& moveHook()
{
    static MoveHook hook;
    return hook;
}

} // namespace

void setMoveHook(MoveHook hook)
{
    moveHook() = std::move(hook);
}

void move(const QString& from, const QString& to)
{
    // A throwing hook leaves both places untouched.
    if (moveHook())
        moveHook()(from, to);
    std::error_code error;
    // Replaces a file already at the destination.
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw FileError::fromErrorCode(error, "Cannot move " + from.toStdString() + " to " + to.toStdString());
}

QString createUniqueDirectory(const QString& base)
{
    const QString parent = QFileInfo(base).absolutePath();
    if (!QDir().mkpath(parent))
        throw FileError::fromErrno(errno, "Cannot create " + parent.toStdString());
    // Far more than a second can hold; the bound only keeps a broken file
    // system from looping forever.
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        std::error_code error;
        if (std::filesystem::create_directory(fsPath(candidate), error))
            return candidate;
        // An existing directory yields false without an error, so the search goes on; an error
        // such as denied permission ends it.
        if (error && error != std::errc::file_exists)
            throw FileError::fromErrorCode(error, "Cannot create " + candidate.toStdString());
        // The name is taken (by a directory or anything else): try the next.
    }
    throw std::runtime_error("Cannot create a directory named like " + base.toStdString());
}

} // namespace kladdora::data_files
