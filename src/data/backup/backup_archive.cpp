// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup_archive.h"

#include "data/storage/picture_store.h"

#include <QSet>

#include <zip.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace kladdora {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Source = std::unique_ptr<zip_source_t, SourceFreer>;
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

// Clears a zip_error_t however the scope is left.
class ZipError {
public:
    ZipError() { zip_error_init(&error_); }
    ~ZipError() { zip_error_fini(&error_); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    zip_error_t* get() { return &error_; }
    std::string text() { return zip_error_strerror(&error_); }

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

// Adds one entry whose bytes `data` must outlive the archive's closing.
void addEntry(zip_t* archive, const QByteArray& name, const QByteArray& data, bool store)
{
    zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    if (!source)
        throw std::runtime_error("Cannot add " + name.toStdString() + " to the backup: " + zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source); // only an added source belongs to the archive
        throw std::runtime_error("Cannot add " + name.toStdString() + " to the backup: " + zip_strerror(archive));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : kDeflateLevel) != 0
        || zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kFileMode) != 0)
        throw std::runtime_error("Cannot add " + name.toStdString() + " to the backup: " + zip_strerror(archive));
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

// Unpacks one entry, refusing it when it yields another number of bytes than
// the `size` it states. Memory grows with the bytes that actually arrive, so
// an entry that states much and holds little costs little.
QByteArray unpack(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const std::string& name)
{
    // Only reachable with a limit far above the default one.
    if (size >= static_cast<zip_uint64_t>(std::numeric_limits<qsizetype>::max() / 2))
        refuse(name + ": too large to unpack");
    EntryFile file(zip_fopen_index(archive, index, 0));
    if (!file)
        refuse(name + ": " + zip_strerror(archive));
    QByteArray bytes;
    constexpr qsizetype chunk = qsizetype(1) << 20;
    const auto wanted = static_cast<qsizetype>(size) + 1; // one more shows a longer entry
    bytes.reserve(std::min(wanted, chunk));
    qsizetype have = 0;
    while (have < wanted) {
        const qsizetype step = std::min(wanted - have, chunk);
        if (bytes.capacity() < have + step)
            bytes.reserve(std::min(wanted, std::max(bytes.capacity() * 2, have + step)));
        bytes.resize(have + step);
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + have, static_cast<zip_uint64_t>(step));
        if (got < 0)
            refuse(name + ": " + zip_file_strerror(file.get()));
        have += static_cast<qsizetype>(got);
        if (got == 0)
            break;
    }
    bytes.resize(have);
    if (static_cast<zip_uint64_t>(have) != size)
        refuse(name + ": unpacks to another size than it states");
    return bytes;
}

struct EntryInfo {
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

BackupContents readArchive(const QByteArray& bytes, std::uint64_t sizeLimit)
{
    ZipError error;
    Source source(zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, error.get()));
    if (!source)
        refuse("cannot read the bytes: " + error.text());
    Archive archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
    if (!archive)
        refuse("not a readable ZIP archive: " + error.text());
    source.release(); // the archive owns it now

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        refuse("cannot count the entries");

    // Everything the central directory states is checked before a single
    // entry is unpacked.
    QList<EntryInfo> entries;
    QSet<QString> names;
    QSet<QString> pictureNames;
    std::uint64_t total = 0;
    qsizetype manifestAt = -1;
    bool hasDatabase = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            refuse("cannot read entry " + std::to_string(i) + ": " + zip_strerror(archive.get()));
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
            manifestAt = entries.size();
        }
        entries.append({i, name, stat.size});
    }
    if (manifestAt < 0)
        refuse("no manifest.json");
    if (!hasDatabase)
        refuse("no database.sqlite");

    BackupContents contents;
    // First the manifest: a backup of a later version is recognised as such
    // without unpacking the rest.
    const EntryInfo& manifest = entries.at(manifestAt);
    contents.manifest
        = BackupManifest::decode(unpack(archive.get(), manifest.index, manifest.size, manifest.name.toStdString()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i == manifestAt)
            continue;
        const EntryInfo& entry = entries.at(i);
        contents.entries.append({entry.name, unpack(archive.get(), entry.index, entry.size, entry.name.toStdString())});
    }
    return contents;
}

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
    Source target(zip_source_buffer_create(nullptr, 0, 0, error.get()));
    if (!target)
        throw std::runtime_error("Cannot create the backup in memory: " + error.text());
    Archive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, error.get()));
    if (!archive)
        throw std::runtime_error("Cannot create the backup in memory: " + error.text());
    // The archive takes a reference of its own; this one keeps the written
    // bytes readable after it is closed.
    zip_source_keep(target.get());

    addEntry(archive.get(), kManifestEntry, manifest, false);
    for (const BackupEntry& entry : contents.entries)
        addEntry(
            archive.get(), entry.name.toUtf8(), entry.bytes, entry.name.startsWith(QLatin1String(kPicturesPrefix)));
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("Cannot create the backup in memory: " + std::string(zip_strerror(archive.get())));
    (void)archive.release(); // closed and freed

    zip_source_t* out = target.get();
    if (zip_source_open(out) != 0)
        throw std::runtime_error(
            "Cannot read the backup from memory: " + std::string(zip_error_strerror(zip_source_error(out))));
    QByteArray bytes;
    zip_int64_t size = -1;
    if (zip_source_seek(out, 0, SEEK_END) == 0)
        size = zip_source_tell(out);
    bool ok = size >= 0 && zip_source_seek(out, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(size));
        ok = zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(out);
    if (!ok)
        throw std::runtime_error(
            "Cannot read the backup from memory: " + std::string(zip_error_strerror(zip_source_error(out))));
    return bytes;
}

BackupContents readBackupBytes(const QByteArray& archive, std::uint64_t sizeLimit)
{
    try {
        return readArchive(archive, sizeLimit);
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

} // namespace kladdora
