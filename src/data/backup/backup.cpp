// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup.h"

#include "data/backup/incoming_data_check.h"
#include "data/errors.h"
#include "data/futures.h"
#include "data/session/database_file.h"
#include "data/storage/app_paths.h"
#include "data/storage/atomic_file.h"
#include "data/storage/data_files.h"
#include "data/storage/data_switch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace kladdora {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// What the database worker hands over: a directory with a copy of the
// database file as it was inside the transaction and the pictures as they
// were at the same moment, and whether the database is encrypted.
struct DatabaseCopy {
    std::shared_ptr<QTemporaryDir> directory;
    bool encrypted = false;
    QList<BackupFile> files; // the database, then the pictures
};

// Copies the open file `from` (`what`, for the error) in pieces to the new
// file `to`.
void copyIntoNewFile(QFile& from, const QString& to, const std::string& what)
{
    data_files::writeNewFile(to, [&](char* buffer, qint64 size) {
        const qint64 got = from.read(buffer, size);
        if (got < 0)
            throw std::runtime_error(
                "Cannot read " + what + " " + text(from.fileName()) + ": " + text(from.errorString()));
        return got;
    });
}

// Copies the database file in pieces to the new file `copy`.
void copyDatabase(const QString& path, const QString& copy)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int systemError = errno;
        throw FileError(FileError::problemOf(systemError),
            "Cannot read the database file " + text(path) + ": " + text(file.errorString()));
    }
    copyIntoNewFile(file, copy, "the database file");
}

// The regular files directly in the pictures directory, in name order, put
// into `copies` as "pictures/<name>" entries: hard links where the file
// system allows (pictures never change, only new ones come and unused ones
// go), copies elsewhere. A file that disappears between listing and linking
// is left out: only the picture clean-up deletes pictures, and only ones
// nothing refers to.
QList<BackupFile> linkPictures(const QString& directory, const QString& copies)
{
    QList<BackupFile> entries;
    const QDir dir(directory);
    if (!dir.exists())
        return entries;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    if (!files.isEmpty() && !QDir().mkpath(copies))
        throw std::runtime_error("Cannot create " + text(copies));
    for (const QFileInfo& info : files) {
        const QString from = info.absoluteFilePath();
        const QString to = QDir(copies).filePath(info.fileName());
        std::error_code error;
        std::filesystem::create_hard_link(data_files::fsPath(from), data_files::fsPath(to), error);
        if (error) {
            if (!QFileInfo::exists(from))
                continue;
            QFile file(from);
            if (!file.open(QIODevice::ReadOnly)) {
                if (!file.exists())
                    continue;
                throw std::runtime_error("Cannot read picture " + text(from) + ": " + text(file.errorString()));
            }
            copyIntoNewFile(file, to, "picture");
        }
        entries.append({QLatin1String(kPicturesPrefix) + info.fileName(), to});
    }
    return entries;
}

} // namespace

QFuture<void> exportBackup(std::shared_ptr<AppDatabase> database, AppPaths paths, QString file)
{
    if (!database) {
        return failedFuture<void>(std::make_exception_ptr(StateError("Database is not open")));
    }
    const QString databaseFile = database->path();
    // In the default rollback-journal mode the transaction's lock keeps every
    // writer from changing the file until the job ends, so the bytes read are
    // one consistent database. Whether they are encrypted is decided from
    // the same file at the same moment, so the manifest cannot disagree with
    // the archived bytes even if the password changes right afterwards.
    // The pictures are read inside the same transaction: no student can get
    // or lose a picture in between, so the archive's database and pictures
    // belong together.
    //
    // Only copies are taken inside the transaction, into a directory in the
    // data directory (one file system, so pictures are hard links): the
    // archive is then written from them, a piece at a time, while the
    // database takes writes again.
    return database
        ->write([databaseFile, pictures = paths.pictures(), dataDirectory = paths.dataDirectory](SqlContext& ctx) {
            ctx.prepare("SELECT count(*) FROM sqlite_master").run();
            DatabaseCopy copy;
            copy.encrypted = isEncryptedDatabase(databaseFile);
            copy.directory = std::make_shared<QTemporaryDir>(AppPaths {dataDirectory}.exportWorkTemplate());
            if (!copy.directory->isValid())
                throw std::runtime_error(
                    "Cannot write " + text(copy.directory->path()) + ": " + text(copy.directory->errorString()));
            const QDir into(copy.directory->path());
            const QString databaseCopy = into.filePath(QString::fromLatin1(kDatabaseEntry));
            copyDatabase(databaseFile, databaseCopy);
            copy.files.append({QString::fromLatin1(kDatabaseEntry), databaseCopy});
            copy.files += linkPictures(pictures, into.filePath(QStringLiteral("pictures")));
            return copy;
        })
        .then(QtFuture::Launch::Async, [file = std::move(file)](DatabaseCopy copy) {
            BackupManifest manifest;
            manifest.createdAt = QDateTime::currentDateTimeUtc();
            manifest.encrypted = copy.encrypted;
            writeBackupArchive(file, manifest, copy.files);
            syncDirectory(QFileInfo(file).absolutePath());
        });
}

QFuture<BackupContents> readBackup(QString file)
{
    return QtConcurrent::run([file = std::move(file)](QPromise<BackupContents>& promise) {
        try {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw InvalidBackupException::invalid("cannot read " + text(file) + ": " + text(f.errorString()));
            // An archive far larger than what it may unpack to is no backup.
            if (static_cast<std::uint64_t>(f.size()) > kBackupSizeLimit + kBackupSizeLimit / 16)
                throw InvalidBackupException::invalid(text(file) + " is too large");
            f.close();
            promise.addResult(readBackupFile(file));
        } catch (const InvalidBackupException&) {
            promise.setException(std::current_exception());
        } catch (const std::exception& e) {
            promise.setException(std::make_exception_ptr(InvalidBackupException::invalid(e.what())));
        } catch (...) {
            promise.setException(std::make_exception_ptr(InvalidBackupException::invalid("unreadable")));
        }
    });
}

void checkBackupDatabase(const BackupContents& contents, const std::optional<QString>& password)
{
    const BackupEntry* database = contents.entry(QString::fromLatin1(kDatabaseEntry));
    if (!database)
        throw InvalidBackupException::invalid("no database.sqlite");
    if (contents.archive.isEmpty()) {
        checkIncomingDatabase(database->bytes, contents.manifest.encrypted, password);
        return;
    }
    checkIncomingDatabase(
        [&contents](const QString& copy) {
            writeBackupEntries(contents, [&copy](const BackupEntry& entry) {
                return entry.name == QLatin1String(kDatabaseEntry) ? copy : QString();
            });
        },
        contents.manifest.encrypted, password);
}

void installBackup(const BackupContents& contents, const AppPaths& paths, const QDateTime& now)
{
    // Everything that can be checked is checked before the data is touched.
    if (!contents.entry(QString::fromLatin1(kDatabaseEntry)))
        throw InvalidBackupException::invalid("no database.sqlite");
    for (const BackupEntry& entry : contents.entries) {
        if (entry.name.startsWith(QLatin1String(kPicturesPrefix)) && pictureFileName(entry.name).isEmpty())
            throw InvalidBackupException::invalid("entry name " + text(entry.name) + " is not a picture file name");
    }

    // The new data is built beside the current data, which stays untouched
    // until the switch.
    const QString incoming = prepareIncoming(paths);
    try {
        const QDir staged(incoming);
        const QString pictures = staged.filePath(QFileInfo(paths.pictures()).fileName());
        if (!QDir().mkpath(pictures))
            throw std::runtime_error("Cannot create " + text(pictures));
        // Everything goes straight under its name into new directories and
        // reaches the disk together at the end: syncing each file on its own
        // would cost more than all the rest of the installation.
        QStringList written;
        writeBackupEntries(contents, [&](const BackupEntry& entry) {
            if (entry.name == QLatin1String(kDatabaseEntry))
                written << staged.filePath(QLatin1String(kDatabaseFileName));
            else if (entry.name.startsWith(QLatin1String(kPicturesPrefix)))
                written << QDir(pictures).filePath(pictureFileName(entry.name));
            else
                return QString();
            return written.last();
        });
        data_files::syncFiles(written);
        syncDirectory(pictures);
        syncDirectory(incoming);
    } catch (...) {
        discardIncoming(paths);
        throw;
    }
    switchToIncoming(paths, now);
}

} // namespace kladdora
