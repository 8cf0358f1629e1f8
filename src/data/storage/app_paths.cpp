// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kladdora {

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
    stamp = stamp.left(stamp.indexOf(QLatin1Char('.'))).replace(QLatin1Char(':'), QLatin1Char('-'));
    return QDir(QDir(dataDirectory).filePath(QStringLiteral("replaced"))).filePath(stamp);
}

} // namespace kladdora
