// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/data_directory_lock.h"

#include "data/errors.h"

#include <QDir>

#include <cerrno>
#include <stdexcept>

namespace kladdora {

DataDirectoryLock::DataDirectoryLock(const QString& dataDirectory)
    : dataDirectory_(dataDirectory)
    , file_(QDir(dataDirectory).filePath(QLatin1String(kLockFileName)))
{
    // Stale only when its owner is gone, never by age.
    file_.setStaleLockTime(0);
}

DataDirectoryLock::~DataDirectoryLock()
{
    file_.unlock();
}

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::tryAcquire(const QString& dataDirectory)
{
    if (!QDir().mkpath(dataDirectory))
        throw FileError::fromErrno(errno, "Cannot create the data directory " + dataDirectory.toStdString());
    std::unique_ptr<DataDirectoryLock> lock(new DataDirectoryLock(dataDirectory));
    if (lock->file_.tryLock(0))
        return lock;
    switch (lock->file_.error()) {
    case QLockFile::LockFailedError:
        return nullptr;
    case QLockFile::PermissionError:
        throw FileError(FileError::Problem::noPermission,
            "Cannot write the lock file in " + dataDirectory.toStdString() + ": permission denied");
    default:
        throw FileError(FileError::Problem::other, "Cannot take the lock of " + dataDirectory.toStdString());
    }
}

} // namespace kladdora
