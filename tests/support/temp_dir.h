#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QString>
#include <gtest/gtest.h>

// A fresh directory below the system temp dir, removed when the test ends.
class TempDir {
public:
    TempDir() { EXPECT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};
