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

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const auto fail = [&file, &path] {
        // The system's answer to the call that failed, before anything else
        // can overwrite it.
        const int systemError = errno;
        const QString error = file.errorString();
        const bool denied = file.error() == QFileDevice::PermissionsError;
        // Marks the temporary file as failed; it is removed, never renamed.
        file.cancelWriting();
        throw FileError(denied ? FileError::Problem::noPermission : FileError::problemOf(systemError),
            ("Cannot write " + QDir::toNativeSeparators(path) + QStringLiteral(": ") + error).toStdString());
    };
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
