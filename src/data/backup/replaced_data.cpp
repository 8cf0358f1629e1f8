#include "data/backup/replaced_data.h"

#include "data/backup/data_files.h"
#include "data/session/database_file.h"
#include "data/storage/atomic_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace kladdora {

namespace {

QString journalName()
{
    return QLatin1String(kDatabaseFileName) + QLatin1String("-journal");
}

QString picturesName(const AppPaths& paths)
{
    return QFileInfo(paths.pictures()).fileName();
}

// "replaced/" of the data directory, taken from where AppPaths puts a set.
QString replacedRoot(const AppPaths& paths)
{
    return QFileInfo(paths.replacedDir(QDateTime::fromSecsSinceEpoch(0))).path();
}

bool isRegularFile(const QString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(data_files::fsPath(path), error).type()
        == std::filesystem::file_type::regular;
}

// The time and the appended number of a name as moveDataAside makes them.
struct SetName {
    QDateTime time;
    int number = 0;
};

SetName parseName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)(?:-(\\d{1,6}))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    SetName parsed;
    parsed.time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    parsed.number = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
    return parsed;
}

qint64 totalSize(const QString& directory)
{
    qint64 total = 0;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace

QString moveDataAside(const AppPaths& paths, const QDateTime& now)
{
    const QDir data(paths.dataDirectory);
    const QString aside = data_files::createUniqueDirectory(paths.replacedDir(now));
    bool moved = false;
    for (const QString& name : {QString::fromLatin1(kDatabaseFileName), journalName(), picturesName(paths)}) {
        const QString from = data.filePath(name);
        if (!data_files::exists(from))
            continue;
        data_files::move(from, QDir(aside).filePath(name));
        moved = true;
    }
    if (!moved) {
        QDir().rmdir(aside);
        return {};
    }
    syncDirectory(aside);
    syncDirectory(QFileInfo(aside).path());
    syncDirectory(paths.dataDirectory);
    return aside;
}

QList<ReplacedDataSet> listReplacedData(const AppPaths& paths)
{
    struct Found {
        ReplacedDataSet set;
        int number = 0;
        QString name;
    };
    QList<Found> found;
    const QDir root(replacedRoot(paths));
    if (!root.exists())
        return {};
    const QFileInfoList dirs = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& dir : dirs) {
        Found f;
        f.name = dir.fileName();
        const SetName parsed = parseName(f.name);
        f.number = parsed.number;
        f.set.directory = dir.absoluteFilePath();
        f.set.time = parsed.time;
        f.set.size = totalSize(f.set.directory);
        const QString database = QDir(f.set.directory).filePath(QLatin1String(kDatabaseFileName));
        f.set.hasDatabase = isRegularFile(database);
        f.set.encrypted = f.set.hasDatabase && isEncryptedDatabase(database);
        found.append(f);
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.set.time.isValid() != b.set.time.isValid())
            return a.set.time.isValid();
        if (a.set.time != b.set.time)
            return a.set.time > b.set.time;
        if (a.number != b.number)
            return a.number > b.number;
        return a.name > b.name;
    });
    QList<ReplacedDataSet> sets;
    for (const Found& f : found)
        sets.append(f.set);
    return sets;
}

void restoreReplacedData(const ReplacedDataSet& set, const AppPaths& paths, const QDateTime& now)
{
    // Resolved, so that neither "..", nor a symbolic link can point elsewhere.
    const QString root = QFileInfo(replacedRoot(paths)).canonicalFilePath();
    const QFileInfo info(set.directory);
    const QString directory = info.canonicalFilePath();
    if (root.isEmpty() || directory.isEmpty() || !info.isDir() || QFileInfo(directory).path() != root)
        throw std::runtime_error(
            "Cannot restore " + set.directory.toStdString() + ": it is not a set of replaced data of this program");
    const QDir from(directory);
    if (!isRegularFile(from.filePath(QLatin1String(kDatabaseFileName))))
        throw std::runtime_error("Cannot restore " + set.directory.toStdString() + ": it holds no database");

    moveDataAside(paths, now);
    const QDir data(paths.dataDirectory);
    for (const QString& name : {QString::fromLatin1(kDatabaseFileName), journalName(), picturesName(paths)}) {
        if (data_files::exists(from.filePath(name)))
            data_files::move(from.filePath(name), data.filePath(name));
    }
    if (!QDir().mkpath(paths.pictures()))
        throw std::runtime_error("Cannot create " + paths.pictures().toStdString());
    QDir().rmdir(directory); // only once empty: anything else in it stays
    syncDirectory(paths.dataDirectory);
}

} // namespace kladdora
