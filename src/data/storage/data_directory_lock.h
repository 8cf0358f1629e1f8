// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kladdora {

// One process at a time works on a data directory: the program, a tool or a
// test. The lock is the file "kladdora.lock" in the data directory, holding
// the owner's process id; it is taken before anything else touches a file
// there (the recovery of a cut-short password change, the picture clean-up,
// the database itself) and held until the data is closed. A lock whose owner
// is no longer running (killed, crashed, or from before a reboot) is stale
// and taken over by the next process; a lock is never stale by its age, so a
// program left running for weeks keeps it. A lock file that names no owner
// (its owner died between creating and filling it, or a power cut kept the
// name but not the contents) is taken over too, unless a running process
// still holds it open and locked.
class DataDirectoryLock {
public:
    // Creates the data directory if needed and takes its lock. Null when
    // another running process holds it (a second lock within one process is
    // refused too). Throws std::runtime_error when the directory or the lock
    // file cannot be made.
    static std::unique_ptr<DataDirectoryLock> tryAcquire(const QString& dataDirectory);

    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    const QString& dataDirectory() const { return dataDirectory_; }

private:
    explicit DataDirectoryLock(const QString& dataDirectory);

    bool takeOverOwnerlessLock();

    QString dataDirectory_;
    QLockFile file_;
};

inline constexpr const char* kLockFileName = "kladdora.lock";

} // namespace kladdora
