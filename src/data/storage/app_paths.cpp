// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kladdora {

// Paths are built by joining names to dataDirectory as text, with no check that they exist; only
// removeInterruptedExports lists and deletes, finding its directories by the prefix
// exportWorkTemplate gives them.
AppPaths AppPaths::resolve()
{
    return AppPaths {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

QString AppPaths::databaseFile() const
{
    return QDir(dataDirectory).filePath(QLatin1String(kDatabaseFileName));
}

QString AppPaths::pictures() const
{
    return QDir(dataDirectory).filePath(QStringLiteral("pictures"));
}

QString AppPaths::replacedDir(const QDateTime& time) const
{
    QString stamp = time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Cuts at the dot and swaps the colons, which Windows forbids in file names: 14:05:09.123
    // becomes 14-05-09. Two times within one second therefore give the same directory.
    stamp = stamp.left(stamp.indexOf(QLatin1Char('.'))).replace(QLatin1Char(':'), QLatin1Char('-'));
    return QDir(QDir(dataDirectory).filePath(QStringLiteral("replaced"))).filePath(stamp);
}

namespace {

const QString exportWorkPrefix = QStringLiteral(".export-");

} // namespace

QString AppPaths::exportWorkTemplate() const
{
    return QDir(dataDirectory).filePath(exportWorkPrefix + QStringLiteral("XXXXXX"));
}

void AppPaths::removeInterruptedExports() const
{
    const QDir directory(dataDirectory);
    // The leading dot hides these directories on Unix, so without Hidden none would be listed.
    const QStringList left = directory.entryList(
        {exportWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : left)
        QDir(directory.filePath(name)).removeRecursively();
}

} // namespace kladdora
