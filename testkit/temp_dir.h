// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

namespace kladdora::testkit {

// A fresh directory below the system temp dir, removed with the object.
class TempDir {
public:
    TempDir()
    {
        if (!dir_.isValid())
            throw std::runtime_error("cannot create a temporary directory: " + dir_.errorString().toStdString());
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace kladdora::testkit
