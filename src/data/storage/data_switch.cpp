// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/data_switch.h"

#include "data/storage/atomic_file.h"
#include "data/storage/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kladdora {

namespace {

struct Marker {
    QString aside; // below "replaced/"
    QString consumedSet; // below "replaced/", or empty
};

QString replacedRoot(const AppPaths& paths)
{
    return QFileInfo(paths.replacedDir(QDateTime::fromSecsSinceEpoch(0))).path();
}

QString markerPath(const AppPaths& paths)
{
    return QDir(paths.dataDirectory).filePath(QLatin1String(kSwitchMarkerName));
}

QString incomingPath(const AppPaths& paths)
{
    return QDir(paths.dataDirectory).filePath(QLatin1String(kIncomingDirName));
}

// What a switch moves, in the order the current data leaves: the database,
// its journal, the pictures. The new data comes in the other way round, the
// database last, so that "incoming/" holding a database means the switch is
// not done. A current journal goes with the current database.
QStringList dataNames(const AppPaths& paths)
{
    return {QLatin1String(kDatabaseFileName), QLatin1String(kDatabaseFileName) + QLatin1String("-journal"),
        QFileInfo(paths.pictures()).fileName()};
}

// A plain directory name directly below "replaced/" (nothing that leads
// elsewhere), or empty.
QString plainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return {};
    return name;
}

void writeMarker(const AppPaths& paths, const Marker& marker)
{
    QJsonObject json {{QStringLiteral("aside"), marker.aside}};
    if (!marker.consumedSet.isEmpty())
        json.insert(QStringLiteral("consumedSet"), marker.consumedSet);
    writeFileAtomically(markerPath(paths), QJsonDocument(json).toJson(QJsonDocument::Compact));
    syncDirectory(paths.dataDirectory);
}

Marker readMarker(const AppPaths& paths)
{
    QFile file(markerPath(paths));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + markerPath(paths).toStdString());
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    Marker marker {plainName(json.value(QStringLiteral("aside")).toString()),
        plainName(json.value(QStringLiteral("consumedSet")).toString())};
    return marker;
}

void removeMarker(const AppPaths& paths)
{
    std::error_code error;
    std::filesystem::remove(data_files::fsPath(markerPath(paths)), error);
    if (error)
        throw std::runtime_error("Cannot remove " + markerPath(paths).toStdString() + ": " + error.message());
    syncDirectory(paths.dataDirectory);
}

void removeTree(const QString& path)
{
    std::error_code error;
    std::filesystem::remove_all(data_files::fsPath(path), error);
}

// One rename of the switch, remembered so that it can be undone.
struct Move {
    QString from;
    QString to;
};

// The switch from wherever it stands; each step looks at what is where, so
// running it again after any cut finishes the same switch. `done` collects
// the moves made.
void runSwitch(const AppPaths& paths, const Marker& marker, std::vector<Move>* done)
{
    const QDir data(paths.dataDirectory);
    const QDir incoming(incomingPath(paths));
    const QString asideDir = QDir(replacedRoot(paths)).filePath(marker.aside);
    if (!QDir().mkpath(asideDir))
        throw std::runtime_error("Cannot create " + asideDir.toStdString());
    const QDir aside(asideDir);
    const QStringList names = dataNames(paths);
    const QString database = names[0];
    const QString pictures = names[2];
    const bool databaseArrives = data_files::exists(incoming.filePath(database));
    const bool picturesArrive = data_files::exists(incoming.filePath(pictures));
    auto move = [done](const QString& from, const QString& to) {
        data_files::move(from, to);
        if (done)
            done->push_back({from, to});
    };

    // Out: what is current and about to be replaced.
    for (const QString& name : names) {
        const bool replaced = name == pictures ? picturesArrive : databaseArrives;
        if (replaced && data_files::exists(data.filePath(name)))
            move(data.filePath(name), aside.filePath(name));
    }
    syncDirectory(asideDir);
    syncDirectory(paths.dataDirectory);
    // In: the pictures, the journal that belongs to the new database (a set
    // brought back may have one), then the database.
    if (picturesArrive)
        move(incoming.filePath(pictures), data.filePath(pictures));
    if (databaseArrives) {
        const QString journal = names[1];
        if (data_files::exists(incoming.filePath(journal)))
            move(incoming.filePath(journal), data.filePath(journal));
        move(incoming.filePath(database), data.filePath(database));
    }
    syncDirectory(paths.dataDirectory);
}

// After the switch: the marker, what is left of "incoming/" and the set
// whose content came in. A set directory left empty (nothing was current)
// goes too.
void finishSwitch(const AppPaths& paths, const Marker& marker)
{
    if (!marker.consumedSet.isEmpty())
        removeTree(QDir(replacedRoot(paths)).filePath(marker.consumedSet));
    removeMarker(paths);
    removeTree(incomingPath(paths));
    QDir().rmdir(QDir(replacedRoot(paths)).filePath(marker.aside));
}

} // namespace

QString prepareIncoming(const AppPaths& paths)
{
    const QString path = incomingPath(paths);
    if (data_files::exists(markerPath(paths)))
        throw std::runtime_error("A replacement of the data is still unfinished");
    removeTree(path);
    if (data_files::exists(path) || !QDir().mkpath(path))
        throw std::runtime_error("Cannot create " + path.toStdString());
    return path;
}

void discardIncoming(const AppPaths& paths)
{
    removeTree(incomingPath(paths));
}

QString switchToIncoming(const AppPaths& paths, const QDateTime& now, const QString& consumedSet)
{
    const QString asideDir = data_files::createUniqueDirectory(paths.replacedDir(now));
    const Marker marker {QFileInfo(asideDir).fileName(), plainName(consumedSet)};
    try {
        writeMarker(paths, marker);
    } catch (...) {
        QDir().rmdir(asideDir);
        throw;
    }
    std::vector<Move> done;
    try {
        runSwitch(paths, marker, &done);
    } catch (...) {
        // Back as it was, in reverse order; the marker goes only when all
        // moves are undone, else the next start finishes the switch.
        try {
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                data_files::move(it->to, it->from);
            syncDirectory(paths.dataDirectory);
            removeMarker(paths);
            QDir().rmdir(asideDir);
            discardIncoming(paths);
        } catch (...) {
        }
        throw;
    }
    finishSwitch(paths, marker);
    // Nothing was current: no set of replaced data.
    return QFileInfo::exists(asideDir) ? asideDir : QString();
}

bool finishInterruptedSwitch(const AppPaths& paths)
{
    if (!data_files::exists(markerPath(paths))) {
        if (data_files::exists(incomingPath(paths))) {
            // A preparation cut short: the current data was never touched.
            removeTree(incomingPath(paths));
            // The directory a switch made just before its marker, if any.
            const QDir root(replacedRoot(paths));
            for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                root.rmdir(name);
        }
        return false;
    }
    const Marker marker = readMarker(paths);
    if (marker.aside.isEmpty())
        throw std::runtime_error("The marker " + markerPath(paths).toStdString() + " names no directory");
    runSwitch(paths, marker, nullptr);
    finishSwitch(paths, marker);
    return true;
}

} // namespace kladdora
