// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup.h"

#include "data/errors.h"
#include "data/futures.h"
#include "data/session/database_file.h"
#include "data/storage/atomic_file.h"
#include "data/storage/data_files.h"
#include "data/storage/data_switch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace kladdora {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

QByteArray readFile(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int systemError = errno;
        throw FileError(FileError::problemOf(systemError),
            std::string("Cannot read ") + what + " " + text(path) + ": " + text(file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            std::string("Cannot read ") + what + " " + text(path) + ": " + text(file.errorString()));
    return bytes;
}

// What the database worker hands over: the file's bytes as they were inside
// the transaction, whether they are encrypted, and the pictures as they were
// at the same moment.
struct DatabaseCopy {
    QByteArray bytes;
    bool encrypted = false;
    QList<BackupEntry> pictures;
};

// The regular files directly in the pictures directory, in name order, as
// "pictures/<name>" entries. A file that disappears between listing and
// reading is left out: only the picture clean-up deletes pictures, and only
// ones nothing refers to.
QList<BackupEntry> readPictures(const QString& directory)
{
    QList<BackupEntry> entries;
    const QDir dir(directory);
    if (!dir.exists())
        return entries;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            if (!file.exists())
                continue;
            throw std::runtime_error(
                "Cannot read picture " + text(info.absoluteFilePath()) + ": " + text(file.errorString()));
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(
                "Cannot read picture " + text(info.absoluteFilePath()) + ": " + text(file.errorString()));
        entries.append({QLatin1String(kPicturesPrefix) + info.fileName(), std::move(bytes)});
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
    return database
        ->write([databaseFile, pictures = paths.pictures()](SqlContext& ctx) {
            ctx.prepare("SELECT count(*) FROM sqlite_master").run();
            DatabaseCopy copy;
            copy.encrypted = isEncryptedDatabase(databaseFile);
            copy.bytes = readFile(databaseFile, "the database file");
            copy.pictures = readPictures(pictures);
            return copy;
        })
        .then(QtFuture::Launch::Async, [file = std::move(file)](DatabaseCopy copy) {
            BackupContents contents;
            contents.manifest.createdAt = QDateTime::currentDateTimeUtc();
            contents.manifest.encrypted = copy.encrypted;
            contents.entries.append({QString::fromLatin1(kDatabaseEntry), std::move(copy.bytes)});
            contents.entries += std::move(copy.pictures);
            writeFileAtomically(file, buildBackupArchive(contents));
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
            // An archive far larger than what it may unpack to is no backup;
            // this keeps such a file from being read into memory at all.
            if (static_cast<std::uint64_t>(f.size()) > kBackupSizeLimit + kBackupSizeLimit / 16)
                throw InvalidBackupException::invalid(text(file) + " is too large");
            const QByteArray bytes = f.readAll();
            if (f.error() != QFileDevice::NoError)
                throw InvalidBackupException::invalid("cannot read " + text(file) + ": " + text(f.errorString()));
            promise.addResult(readBackupBytes(bytes));
        } catch (const InvalidBackupException&) {
            promise.setException(std::current_exception());
        } catch (const std::exception& e) {
            promise.setException(std::make_exception_ptr(InvalidBackupException::invalid(e.what())));
        } catch (...) {
            promise.setException(std::make_exception_ptr(InvalidBackupException::invalid("unreadable")));
        }
    });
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
        for (const BackupEntry& entry : contents.entries) {
            if (entry.name == QLatin1String(kDatabaseEntry))
                written << staged.filePath(QLatin1String(kDatabaseFileName));
            else if (entry.name.startsWith(QLatin1String(kPicturesPrefix)))
                written << QDir(pictures).filePath(pictureFileName(entry.name));
            else
                continue;
            data_files::writeNewFile(written.last(), entry.bytes);
        }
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
