// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/replaced_data.h"

#include "data/session/database_file.h"
#include "data/storage/atomic_file.h"
#include "data/storage/data_files.h"
#include "data/storage/data_switch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace kladdora {

namespace {

// Lists, deletes and restores the sets of replaced data, one directory each. Deleting and
// restoring take a set from the caller and resolve its path again before they touch anything. A
// restore first stages a full set of files under the incoming directory and only then calls
// switchToIncoming, so a failure while staging discards the staged files and leaves both the set
// and the current data in place.
QString journalName()
{
    return QLatin1String(kDatabaseFileName) + QLatin1String("-journal");
}

// A set and the staged data keep their pictures under the same directory name as the live data.
QString picturesName(const AppPaths& paths)
{
    return QFileInfo(paths.pictures()).fileName();
}

// "replaced/" of the data directory, taken from where AppPaths puts a set.
QString replacedRoot(const AppPaths& paths)
{
    // The time is arbitrary, because only the parent of the resulting path is used.
    return QFileInfo(paths.replacedDir(QDateTime::fromSecsSinceEpoch(0))).path();
}

// Does not follow symbolic links, so a link to a database is no regular file. A missing path or
// another error gives false instead of an exception.
bool isRegularFile(const QString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(data_files::fsPath(path), error).type()
        == std::filesystem::file_type::regular;
}

// The time and the appended number of a name as a data switch makes them.
struct SetName {
    QDateTime time;
    int number = 0;
};

// "2025-03-01T13-05-09" gives that time with number 1, and "2025-03-01T13-05-09-2" the same time
// with number 2. Any other name gives an invalid time and number 0. At most six digits are
// accepted, so toInt cannot overflow.
SetName parseName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)(?:-(\\d{1,6}))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    SetName parsed;
    // The pattern checks digits only; a month 13 passes it and becomes an invalid time here.
    parsed.time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    parsed.number = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
    return parsed;
}

qint64 totalSize(const QString& directory)
{
    qint64 total = 0;
    // Symbolic links are neither counted nor followed, so nothing outside the set adds to its
    // size.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// A second name for the file (no copy of its bytes, no room needed), or a
// durable copy where the file system has no such names.
void linkOrCopy(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::create_hard_link(data_files::fsPath(from), data_files::fsPath(to), error);
    if (!error)
        return;
    // If the target already exists, both ways fail, since neither replaces a file, and the caller
    // gets the exception.
    if (!QFile::copy(from, to))
        throw std::runtime_error("Cannot copy " + from.toStdString() + " to " + to.toStdString());
    data_files::syncFiles({to});
}

// The set's directory, resolved, so that neither "..", nor a symbolic link
// can point elsewhere; throws unless it lies directly below "replaced/".
QString checkedSetDirectory(const ReplacedDataSet& set, const AppPaths& paths, const char* action)
{
    // Both sides are resolved so that they compare in the same form; a path that does not exist
    // resolves to an empty string.
    const QString root = QFileInfo(replacedRoot(paths)).canonicalFilePath();
    const QFileInfo info(set.directory);
    const QString directory = info.canonicalFilePath();
    // The link test looks at the path as given, because a link to another set would resolve to a
    // valid directory. Comparing the parent with the root rejects the root itself as well as
    // anything deeper, such as a set's pictures directory.
    if (root.isEmpty() || directory.isEmpty() || !info.isDir() || info.isSymLink()
        || QFileInfo(directory).path() != root)
        throw std::runtime_error(std::string("Cannot ") + action + " " + set.directory.toStdString()
            + ": it is not a set of replaced data of this program");
    return directory;
}

} // namespace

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
        // The first bytes are looked at only when there is a regular database file.
        f.set.encrypted = f.set.hasDatabase && isEncryptedDatabase(database);
        found.append(f);
    }
    // Sets with a valid time come first, then later times. Numbers are compared as numbers, so
    // "-10" comes before "-2", which text order would reverse. The name settles what is left,
    // keeping the order stable between calls.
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

QFuture<QList<ReplacedDataSet>> readReplacedData(const AppPaths& paths)
{
    // The paths are captured by value, since the task may run after the caller's object is gone.
    return QtConcurrent::run([paths] {
        try {
            return listReplacedData(paths);
        } catch (...) {
            return QList<ReplacedDataSet>();
        }
    });
}

void deleteReplacedData(const ReplacedDataSet& set, const AppPaths& paths)
{
    const QString directory = checkedSetDirectory(set, paths, "delete");
    std::error_code error;
    // Symbolic links inside the set are removed themselves; their targets stay.
    std::filesystem::remove_all(data_files::fsPath(directory), error);
    if (error)
        throw std::runtime_error("Cannot delete " + directory.toStdString() + ": " + error.message());
    syncDirectory(replacedRoot(paths));
}

void restoreReplacedData(const ReplacedDataSet& set, const AppPaths& paths, const QDateTime& now)
{
    const QString directory = checkedSetDirectory(set, paths, "restore");
    const QDir from(directory);
    // Checked before anything is staged, so this refusal leaves nothing to discard.
    if (!isRegularFile(from.filePath(QLatin1String(kDatabaseFileName))))
        throw std::runtime_error("Cannot restore " + set.directory.toStdString() + ": it holds no database");

    // The set is linked (or, where the file system cannot, copied) into the
    // new data beside the current data; it goes only once the switch is done.
    const QString incoming = prepareIncoming(paths);
    try {
        const QDir staged(incoming);
        for (const QString& name : {QString::fromLatin1(kDatabaseFileName), journalName()}) {
            // The journal is optional, but where there is one it must go along, as SQLite may need
            // it to roll back an unfinished transaction.
            if (isRegularFile(from.filePath(name)))
                linkOrCopy(from.filePath(name), staged.filePath(name));
        }
        const QString pictures = staged.filePath(picturesName(paths));
        // Made even for a set without pictures; the listing below is then empty and the directory
        // stays so.
        if (!QDir().mkpath(pictures))
            throw std::runtime_error("Cannot create " + pictures.toStdString());
        const QDir setPictures(from.filePath(picturesName(paths)));
        for (const QString& name : setPictures.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
            linkOrCopy(setPictures.filePath(name), QDir(pictures).filePath(name));
        // The new entries are synced from the inside out, before the switch relies on them.
        syncDirectory(pictures);
        syncDirectory(incoming);
    } catch (...) {
        // Removing a staged hard link takes away only the second name; the set keeps its file.
        discardIncoming(paths);
        throw;
    }
    // Stands outside the try block, so a failure during the switch does not discard the staged
    // data here.
    switchToIncoming(paths, now, QFileInfo(directory).fileName());
}

} // namespace kladdora
