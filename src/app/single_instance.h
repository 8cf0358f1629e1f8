// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/data_directory_lock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

namespace kladdora {

// One running program per data directory. The first start holds the data
// directory's lock and listens on a local socket named after the directory
// (a named pipe on Windows), open to the same user only. A second start finds
// the lock held, asks the first one over that socket to bring its window to
// the front and ends without touching a file.
//
// The only message understood is the request to show the window; anything
// else is dropped unanswered.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    ~SingleInstance() override;

    // Takes the lock of `dataDirectory`. Null when another running process
    // holds it: a running program has then been asked to show its window
    // (waiting a few seconds at most for it to answer; a tool holding the
    // lock answers nothing). Throws std::runtime_error when the directory or
    // its lock file cannot be made.
    static std::unique_ptr<SingleInstance> claim(const QString& dataDirectory);

    // The lock, handed to the session that opens the data; null once taken.
    std::unique_ptr<DataDirectoryLock> takeLock() { return std::move(lock_); }

    // The window a later start brings to the front.
    void setWindow(QWidget* window) { window_ = window; }

    // The local socket's name for a data directory.
    static QString serverName(const QString& dataDirectory);

signals:
    // A later start asked for the window (after it was brought forward).
    void showRequested();

private:
    SingleInstance(std::unique_ptr<DataDirectoryLock> lock, const QString& serverName);
    void answer();
    void bringWindowToFront();

    std::unique_ptr<DataDirectoryLock> lock_;
    QLocalServer* server_ = nullptr;
    QPointer<QWidget> window_;
};

} // namespace kladdora
