// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/data_directory_lock.h"

#include "data/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <stdexcept>

namespace kladdora {

namespace {

constexpr int kOwnerWritesWithinMs = 1000;

} // namespace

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
        return lock->takeOverOwnerlessLock() ? std::move(lock) : nullptr;
    case QLockFile::PermissionError:
        throw FileError(FileError::Problem::noPermission,
            "Cannot write the lock file in " + dataDirectory.toStdString() + ": permission denied");
    default:
        throw FileError(FileError::Problem::other, "Cannot take the lock of " + dataDirectory.toStdString());
    }
}

bool DataDirectoryLock::takeOverOwnerlessLock()
{
    // A lock file that names its owner was judged by QLockFile already: held
    // while that process runs.
    const auto namesOwner = [this] {
        qint64 pid = 0;
        QString host;
        QString application;
        return file_.getLockInfo(&pid, &host, &application);
    };
    if (namesOwner())
        return false;
    // One process at a time takes a file over, as QLockFile does with stale
    // locks: two that both removed it could each make a new one, and one
    // would remove the other's.
    const QString path = file_.fileName();
    QLockFile takeOver(path + QStringLiteral(".takeover"));
    if (!takeOver.tryLock(0))
        return false;
    // A live owner writes its id a moment after creating the file; a file
    // younger than a second (or dated in the future) is given that moment.
    const qint64 age = QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
    if (age < kOwnerWritesWithinMs) {
        QThread::msleep(kOwnerWritesWithinMs);
        if (namesOwner())
            return false;
    }
    // Removal locks the file first and fails while a running owner holds
    // it; the file is then still there and the lock is refused again.
    file_.removeStaleLockFile();
    return file_.tryLock(0);
}

} // namespace kladdora
