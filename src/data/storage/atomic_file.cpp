// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/atomic_file.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kladdora {

namespace {

// Throws the FileError of a failed write to `file` (saved as `path`), after
// marking the temporary file as failed: it is removed, never renamed.
[[noreturn]] void failWriting(QSaveFile& file, const QString& path)
{
    // The system's answer to the call that failed, before anything else can
    // overwrite it.
    const FileError error = writeErrorOf(file, path, errno);
    file.cancelWriting();
    throw error;
}

} // namespace

FileError writeErrorOf(const QFileDevice& file, const QString& path, int systemError)
{
    const bool denied = file.error() == QFileDevice::PermissionsError;
    return FileError(denied ? FileError::Problem::noPermission : FileError::problemOf(systemError),
        ("Cannot write " + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString()).toStdString());
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const auto fail = [&file, &path] { failWriting(file, path); };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // The explicit flush matters: commit() (Qt 6.4) does not notice when its
    // own flush of buffered data fails or writes only part, and would rename
    // a truncated file over the name.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail();
    if (!file.commit())
        fail();
}

void copyFileAtomically(const QString& source, const QString& path)
{
    QFile in(source);
    const auto failReading = [&in, &source] {
        throw std::runtime_error("Cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    };
    if (!in.open(QIODevice::ReadOnly))
        failReading();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        failWriting(out, path);
    constexpr qint64 chunk = qint64(1) << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = in.read(buffer.data(), chunk);
        if (got < 0) {
            out.cancelWriting();
            failReading();
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            failWriting(out, path);
        copied += got;
    }
    // A file that ends before its size was read only in part.
    if (copied != in.size()) {
        out.cancelWriting();
        failReading();
    }
    // See writeFileAtomically for the explicit flush.
    if (!out.flush() || !out.commit())
        failWriting(out, path);
}

void syncDirectory(const QString& directory)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(directory);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(directory);
#endif
}

} // namespace kladdora
