// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup_archive.h"

#include "data/backup/zip_library.h"
#include "data/errors.h"
#include "data/storage/atomic_file.h"
#include "data/storage/data_files.h"
#include "data/storage/picture_store.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace kladdora {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { libzip::zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { libzip::zip_source_free(source); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { libzip::zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Source = std::unique_ptr<zip_source_t, SourceFreer>;
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

// Clears a zip_error_t however the scope is left.
class ZipError {
public:
    ZipError() { libzip::zip_error_init(&error_); }
    ~ZipError() { libzip::zip_error_fini(&error_); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    zip_error_t* get() { return &error_; }
    std::string text() { return libzip::zip_error_strerror(&error_); }

private:
    zip_error_t error_;
};

// Unix mode 0644 of a regular file, as ZIP keeps it in the upper half of the
// external attributes.
constexpr zip_uint32_t kFileMode = 0100644u << 16;

// libzip deflates at level 9 unless told otherwise; zlib's usual level 6
// (also that of the zip program) is several times faster and on a database
// file barely larger.
constexpr zip_uint32_t kDeflateLevel = 6;

// Adds one entry from `source`, which the archive then owns.
void addSource(zip_t* archive, const QByteArray& name, zip_source_t* source, bool store)
{
    if (!source)
        throw std::runtime_error(
            "Cannot add " + name.toStdString() + " to the backup: " + libzip::zip_strerror(archive));
    const zip_int64_t index = libzip::zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        libzip::zip_source_free(source); // only an added source belongs to the archive
        throw std::runtime_error(
            "Cannot add " + name.toStdString() + " to the backup: " + libzip::zip_strerror(archive));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (libzip::zip_set_file_compression(archive, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : kDeflateLevel)
            != 0
        || libzip::zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kFileMode) != 0)
        throw std::runtime_error(
            "Cannot add " + name.toStdString() + " to the backup: " + libzip::zip_strerror(archive));
}

// Adds one entry whose bytes `data` must outlive the archive's closing.
void addEntry(zip_t* archive, const QByteArray& name, const QByteArray& data, bool store)
{
    addSource(archive, name,
        libzip::zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0), store);
}

[[noreturn]] void refuse(const std::string& detail)
{
    throw InvalidBackupException::invalid(detail);
}

bool isAbsoluteOrBackslashed(QStringView name)
{
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return true;
    // "C:…", a drive on Windows
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

// Unpacks one entry piece by piece into `sink(bytes, count)`, refusing it
// when it yields another number of bytes than the `size` it states (libzip
// checks the checksum at its end). Reading stops one byte past the stated
// size, so an entry that states little and holds much costs no more.
template <typename Sink>
void stream(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const std::string& name, Sink sink)
{
    EntryFile file(libzip::zip_fopen_index(archive, index, 0));
    if (!file)
        refuse(name + ": " + libzip::zip_strerror(archive));
    constexpr zip_uint64_t chunk = zip_uint64_t(1) << 20;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    zip_uint64_t have = 0;
    for (;;) {
        const zip_int64_t got = libzip::zip_fread(file.get(), buffer.get(), chunk);
        if (got < 0)
            refuse(name + ": " + libzip::zip_file_strerror(file.get()));
        if (got == 0)
            break;
        have += static_cast<zip_uint64_t>(got);
        if (have > size)
            break;
        sink(buffer.get(), static_cast<qsizetype>(got));
    }
    if (have != size)
        refuse(name + ": unpacks to another size than it states");
}

// Unpacks one entry into memory. Memory grows with the bytes that actually
// arrive, so an entry that states much and holds little costs little.
QByteArray unpack(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const std::string& name)
{
    // Only reachable with a limit far above the default one.
    if (size >= static_cast<zip_uint64_t>(std::numeric_limits<qsizetype>::max() / 2))
        refuse(name + ": too large to unpack");
    QByteArray bytes;
    stream(archive, index, size, name, [&bytes](const char* data, qsizetype count) { bytes.append(data, count); });
    return bytes;
}

struct EntryInfo {
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

// What the central directory of an archive states, checked.
struct Directory {
    QList<EntryInfo> entries;
    qsizetype manifestAt = -1;
};

Archive openBytes(const QByteArray& bytes)
{
    ZipError error;
    Source source(
        libzip::zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, error.get()));
    if (!source)
        refuse("cannot read the bytes: " + error.text());
    Archive archive(libzip::zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
    if (!archive)
        refuse("not a readable ZIP archive: " + error.text());
    source.release(); // the archive owns it now
    return archive;
}

Archive openFile(const QString& file)
{
    ZipError error;
    const QByteArray path = QFile::encodeName(file);
    Source source(libzip::zip_source_file_create(path.constData(), 0, -1, error.get()));
    if (!source)
        refuse("cannot read " + file.toStdString() + ": " + error.text());
    Archive archive(libzip::zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
    if (!archive)
        refuse("not a readable ZIP archive: " + error.text());
    source.release(); // the archive owns it now
    return archive;
}

// Everything the central directory states is checked before a single entry
// is unpacked.
Directory scan(zip_t* archive, std::uint64_t sizeLimit)
{
    const zip_int64_t count = libzip::zip_get_num_entries(archive, 0);
    if (count < 0)
        refuse("cannot count the entries");

    Directory directory;
    QSet<QString> names;
    QSet<QString> pictureNames;
    std::uint64_t total = 0;
    bool hasDatabase = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (libzip::zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            refuse("cannot read entry " + std::to_string(i) + ": " + libzip::zip_strerror(archive));
        const QString name = QString::fromUtf8(stat.name);
        const std::string shown = name.toStdString();
        if (stat.size > sizeLimit - total)
            refuse("the entries unpack to more than " + std::to_string(sizeLimit) + " bytes");
        total += stat.size;
        if (names.contains(name))
            refuse("two entries named " + shown);
        names.insert(name);
        // A real backup never has such names; refusing the whole archive is
        // clearer than installing part of it.
        if (isAbsoluteOrBackslashed(name))
            refuse("entry name " + shown + " is absolute or holds a backslash");
        if (name.startsWith(QLatin1String(kPicturesPrefix))) {
            const QString file = pictureFileName(name);
            if (file.isEmpty())
                refuse("entry name " + shown + " is not a picture file name");
            if (pictureNames.contains(file))
                refuse("two pictures would be installed as " + file.toStdString());
            pictureNames.insert(file);
        } else if (name == QLatin1String(kDatabaseEntry)) {
            hasDatabase = true;
        }
        if (name == QLatin1String(kManifestEntry)) {
            if (stat.size > kManifestSizeLimit)
                refuse("manifest.json is larger than " + std::to_string(kManifestSizeLimit) + " bytes");
            directory.manifestAt = directory.entries.size();
        }
        directory.entries.append({i, name, stat.size});
    }
    if (directory.manifestAt < 0)
        refuse("no manifest.json");
    if (!hasDatabase)
        refuse("no database.sqlite");
    return directory;
}

// Reads the archive's contents; with `keep`, the entries' bytes are kept,
// without, each is unpacked only to check it.
BackupContents readArchive(zip_t* archive, std::uint64_t sizeLimit, bool keep)
{
    const Directory directory = scan(archive, sizeLimit);
    BackupContents contents;
    // First the manifest: a backup of a later version is recognised as such
    // without unpacking the rest.
    const EntryInfo& manifest = directory.entries.at(directory.manifestAt);
    contents.manifest
        = BackupManifest::decode(unpack(archive, manifest.index, manifest.size, manifest.name.toStdString()));
    for (qsizetype i = 0; i < directory.entries.size(); ++i) {
        if (i == directory.manifestAt)
            continue;
        const EntryInfo& entry = directory.entries.at(i);
        const std::string shown = entry.name.toStdString();
        if (keep)
            contents.entries.append({entry.name, unpack(archive, entry.index, entry.size, shown)});
        else {
            stream(archive, entry.index, entry.size, shown, [](const char*, qsizetype) {});
            contents.entries.append({entry.name, {}});
        }
    }
    return contents;
}

// Runs a read, turning whatever goes wrong into InvalidBackupException.
template <typename Read> auto guarded(Read read)
{
    try {
        return read();
    } catch (const InvalidBackupException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw InvalidBackupException::invalid("out of memory while unpacking");
    } catch (const std::exception& e) {
        throw InvalidBackupException::invalid(e.what());
    } catch (...) {
        throw InvalidBackupException::invalid("unreadable");
    }
}

// The archive file written through a QSaveFile: a libzip source that only
// writes (a new archive is never read back), with the save file's own
// guarantees and its error, which libzip's message would not carry.
class SaveFileTarget {
public:
    explicit SaveFileTarget(const QString& path)
        : file_(path)
        , path_(path)
    {
        libzip::zip_error_init(&error_);
    }
    ~SaveFileTarget() { libzip::zip_error_fini(&error_); }
    SaveFileTarget(const SaveFileTarget&) = delete;
    SaveFileTarget& operator=(const SaveFileTarget&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<SaveFileTarget*>(self)->run(data, length, command);
    }

    // Throws the FileError of the failed write, if one failed.
    void throwFailure() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return libzip::zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT:
            // No archive there yet (libzip's sign for it): a new one starts.
            libzip::zip_error_set(&error_, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_ERROR:
            return libzip::zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_REMOVE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            return file_.open(QIODevice::WriteOnly) ? 0 : failed(ZIP_ER_OPEN);
        case ZIP_SOURCE_WRITE: {
            const auto count = static_cast<qint64>(length);
            return file_.write(static_cast<const char*>(data), count) == count ? count : failed(ZIP_ER_WRITE);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            // SEEK_END needs the size, which counts only what was flushed.
            if (!file_.flush())
                return failed(ZIP_ER_SEEK);
            const zip_int64_t offset = libzip::zip_source_seek_compute_offset(
                static_cast<zip_uint64_t>(file_.pos()), static_cast<zip_uint64_t>(file_.size()), data, length, &error_);
            if (offset < 0)
                return -1;
            return file_.seek(offset) ? 0 : failed(ZIP_ER_SEEK);
        }
        case ZIP_SOURCE_TELL_WRITE:
            return file_.pos();
        case ZIP_SOURCE_COMMIT_WRITE:
            // The explicit flush: see writeFileAtomically.
            return file_.flush() && file_.commit() ? 0 : failed(ZIP_ER_WRITE);
        case ZIP_SOURCE_ROLLBACK_WRITE:
            file_.cancelWriting();
            return 0;
        default:
            libzip::zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t failed(int zipError)
    {
        const int systemError = errno;
        if (!failure_)
            failure_ = std::make_exception_ptr(writeErrorOf(file_, path_, systemError));
        file_.cancelWriting();
        libzip::zip_error_set(&error_, zipError, systemError);
        return -1;
    }

    QSaveFile file_;
    QString path_;
    zip_error_t error_;
    std::exception_ptr failure_;
};

} // namespace

const BackupEntry* BackupContents::entry(const QString& name) const
{
    for (const BackupEntry& e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

QString pictureFileName(QStringView entryName)
{
    if (!entryName.startsWith(QLatin1String(kPicturesPrefix)) || isAbsoluteOrBackslashed(entryName))
        return {};
    const QString base = entryName.mid(entryName.lastIndexOf(QLatin1Char('/')) + 1).toString();
    return PictureStore::isPlainName(base) ? base : QString();
}

QByteArray buildBackupArchive(const BackupContents& contents)
{
    const QByteArray manifest = contents.manifest.encode();
    ZipError error;
    Source target(libzip::zip_source_buffer_create(nullptr, 0, 0, error.get()));
    if (!target)
        throw std::runtime_error("Cannot create the backup in memory: " + error.text());
    Archive archive(libzip::zip_open_from_source(target.get(), ZIP_TRUNCATE, error.get()));
    if (!archive)
        throw std::runtime_error("Cannot create the backup in memory: " + error.text());
    // The archive takes a reference of its own; this one keeps the written
    // bytes readable after it is closed.
    libzip::zip_source_keep(target.get());

    addEntry(archive.get(), kManifestEntry, manifest, false);
    for (const BackupEntry& entry : contents.entries)
        addEntry(
            archive.get(), entry.name.toUtf8(), entry.bytes, entry.name.startsWith(QLatin1String(kPicturesPrefix)));
    if (libzip::zip_close(archive.get()) != 0)
        throw std::runtime_error(
            "Cannot create the backup in memory: " + std::string(libzip::zip_strerror(archive.get())));
    (void)archive.release(); // closed and freed

    zip_source_t* out = target.get();
    if (libzip::zip_source_open(out) != 0)
        throw std::runtime_error("Cannot read the backup from memory: "
            + std::string(libzip::zip_error_strerror(libzip::zip_source_error(out))));
    QByteArray bytes;
    zip_int64_t size = -1;
    if (libzip::zip_source_seek(out, 0, SEEK_END) == 0)
        size = libzip::zip_source_tell(out);
    bool ok = size >= 0 && libzip::zip_source_seek(out, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(size));
        ok = libzip::zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    libzip::zip_source_close(out);
    if (!ok)
        throw std::runtime_error("Cannot read the backup from memory: "
            + std::string(libzip::zip_error_strerror(libzip::zip_source_error(out))));
    return bytes;
}

void writeBackupArchive(const QString& file, const BackupManifest& manifest, const QList<BackupFile>& files)
{
    const QByteArray manifestBytes = manifest.encode();
    const auto fail = [&file](const std::string& why) {
        throw std::runtime_error("Cannot write " + file.toStdString() + ": " + why);
    };
    // Declared first: the archive below uses it until it is gone.
    SaveFileTarget target(file);
    ZipError error;
    Source source(libzip::zip_source_function_create(&SaveFileTarget::callback, &target, error.get()));
    if (!source)
        fail(error.text());
    Archive archive(libzip::zip_open_from_source(source.get(), ZIP_CREATE | ZIP_TRUNCATE, error.get()));
    if (!archive)
        fail(error.text());
    source.release(); // the archive owns it now

    addEntry(archive.get(), kManifestEntry, manifestBytes, false);
    // Entries from memory take the time they were added; so do these, rather
    // than their files' times.
    const time_t now = time(nullptr);
    const zip_uint64_t first = 1;
    for (const BackupFile& entry : files) {
        const QByteArray path = QFile::encodeName(entry.path);
        addSource(archive.get(), entry.name.toUtf8(), libzip::zip_source_file(archive.get(), path.constData(), 0, -1),
            entry.name.startsWith(QLatin1String(kPicturesPrefix)));
    }
    const auto count = static_cast<zip_uint64_t>(libzip::zip_get_num_entries(archive.get(), 0));
    for (zip_uint64_t i = first; i < count; ++i) {
        if (libzip::zip_file_set_mtime(archive.get(), i, now, 0) != 0)
            fail(libzip::zip_strerror(archive.get()));
    }
    if (libzip::zip_close(archive.get()) != 0) {
        target.throwFailure();
        fail(libzip::zip_strerror(archive.get()));
    }
    (void)archive.release(); // closed and freed
}

BackupContents readBackupBytes(const QByteArray& archive, std::uint64_t sizeLimit)
{
    return guarded([&] { return readArchive(openBytes(archive).get(), sizeLimit, true); });
}

BackupContents readBackupFile(const QString& file, std::uint64_t sizeLimit)
{
    return guarded([&] {
        BackupContents contents = readArchive(openFile(file).get(), sizeLimit, false);
        contents.archive = file;
        return contents;
    });
}

void writeBackupEntries(const BackupContents& contents, const std::function<QString(const BackupEntry&)>& target)
{
    if (contents.archive.isEmpty()) {
        for (const BackupEntry& entry : contents.entries) {
            const QString path = target(entry);
            if (!path.isEmpty())
                data_files::writeNewFile(path, entry.bytes);
        }
        return;
    }
    // The file is opened and checked again: it may have changed since it was
    // read.
    const Archive archive = guarded([&] { return openFile(contents.archive); });
    const Directory directory = guarded([&] { return scan(archive.get(), kBackupSizeLimit); });
    QHash<QString, EntryInfo> byName;
    for (const EntryInfo& info : directory.entries)
        byName.insert(info.name, info);
    for (const BackupEntry& entry : contents.entries) {
        const QString path = target(entry);
        if (path.isEmpty())
            continue;
        const auto it = byName.constFind(entry.name);
        if (it == byName.cend())
            refuse(entry.name.toStdString() + ": no longer in the archive");
        const EntryInfo info = *it;
        // Unpacking runs in the writer's pieces: each call hands on what one
        // read of libzip yields, and the size and checksum are checked as the
        // end arrives.
        EntryFile file(guarded([&] {
            EntryFile opened(libzip::zip_fopen_index(archive.get(), info.index, 0));
            if (!opened)
                refuse(info.name.toStdString() + ": " + libzip::zip_strerror(archive.get()));
            return opened;
        }));
        zip_uint64_t have = 0;
        data_files::writeNewFile(path, [&](char* buffer, qint64 size) -> qint64 {
            const zip_int64_t got = libzip::zip_fread(file.get(), buffer, static_cast<zip_uint64_t>(size));
            if (got < 0)
                refuse(info.name.toStdString() + ": " + libzip::zip_file_strerror(file.get()));
            have += static_cast<zip_uint64_t>(got);
            if (have > info.size || (got == 0 && have != info.size))
                refuse(info.name.toStdString() + ": unpacks to another size than it states");
            return got;
        });
    }
}

} // namespace kladdora
