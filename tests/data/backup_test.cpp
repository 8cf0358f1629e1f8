// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/storage/picture_store.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/file_size_limit.h"
#include "testkit/qstring_printer.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kladdora;
using namespace kladdora::testkit;
using testing::ElementsAre;
using testing::HasSubstr;
using Json = nlohmann::ordered_json;

namespace {

// A file that cannot be opened is recorded as a failure and read as no bytes. EXPECT is needed
// here, since gtest's ASSERT macros cannot be used in a function that returns a value.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Creates missing parent directories and replaces an existing file. A failing ASSERT leaves this
// helper but not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Bytes that do not compress, like those of a JPEG file.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills whole 32-bit words, so size has to be a multiple of 4: 20'000 bytes are 5'000 words,
    // while a remainder would stay uninitialized. The same size and seed give the same bytes
    // again.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Writes a picture named as the picture store names them; answers the name.
QString addPicture(const AppPaths& paths, int size, quint32 seed)
{
    const QByteArray bytes = noise(size, seed);
    // The name is computed from the bytes, so different content from another seed also gets its
    // own file.
    const QString name = PictureStore::nameFor(bytes);
    writeAll(QDir(paths.pictures()).filePath(name), bytes);
    return name;
}

// Every file and directory below `root` with the digest of each file: two
// trees are equal exactly when names and contents are.
QStringList tree(const QString& root)
{
    QStringList out;
    // Hidden and system entries are included so that a leftover temporary or lock file shows up as
    // a difference between two trees.
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Directories are listed too, with a trailing slash, so an empty directory that appears or
        // vanishes is noticed although it has no digest.
        if (it.fileInfo().isDir())
            out << relative + QLatin1Char('/');
        else
            out << relative + QLatin1Char(' ')
                    + QString::fromLatin1(
                        QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex().left(16));
    }
    // QDirIterator promises no order; without sorting, two equal trees could compare as different.
    out.sort();
    return out;
}

// The file names directly in a directory, sorted.
QStringList namesIn(const QString& directory)
{
    // Does not descend, and lists subdirectories beside files, so an unexpected directory also
    // breaks a comparison with the expected names.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The fill of the test databases: a small class through the real services.
void smallClass(Services& services)
{
    ClassFixtureBuilder(services).build(ClassFixtureSize::small());
}

// --- Reading archives with libzip, and making hostile ones ---------------

struct ZipItem {
    QByteArray name;
    QByteArray bytes;
    // True puts the bytes into the archive as they are, false deflates them. The tests mix both to
    // cover both ways of reading.
    bool store = false;
};

// An archive as libzip writes it, with exactly these entries.
QByteArray makeZip(const std::vector<ZipItem>& items)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    // zip_close() releases the archive's hold on the source. This extra reference keeps the
    // finished bytes readable afterwards and is given back by zip_source_free() below.
    zip_source_keep(target);
    for (const ZipItem& item : items) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it when the archive
        // is closed, so items must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, item.bytes.constData(), item.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, item.name.constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << zip_strerror(archive);
        zip_set_file_compression(archive, index, item.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The archive is written here; the calls before it only register what is to go in.
    EXPECT_EQ(zip_close(archive), 0);
    zip_source_open(target);
    // The position at the end is the length of the archive, which sizes the result before the
    // source is rewound and read.
    zip_source_seek(target, 0, SEEK_END);
    QByteArray bytes(zip_source_tell(target), Qt::Uninitialized);
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

struct ZipEntry {
    QString name;
    // Starts at -1 because 0 is a real method (store), so a field that was never filled cannot
    // pass for a valid one.
    int method = -1;
    int opsys = -1;
    quint32 attributes = 0;
    QByteArray bytes;
};

// Every entry of an archive as libzip reads it.
std::vector<ZipEntry> unzip(const QByteArray& archiveBytes)
{
    std::vector<ZipEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The source points into archiveBytes without copying, so that array has to outlive the opened
    // archive, which it does within this function.
    zip_source_t* source = zip_source_buffer_create(archiveBytes.constData(), archiveBytes.size(), 0, &error);
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an exported archive whose
    // headers contradict each other fails to open here.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
    // After the recorded failure an empty list is returned. Callers that index into the result
    // therefore have to assert its size or names first.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        ZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.method = stat.comp_method;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, i, 0, &opsys, &attributes);
        entry.opsys = opsys;
        entry.attributes = attributes;
        // Sized from the uncompressed length the archive states; the read below must deliver
        // exactly that many bytes.
        entry.bytes.resize(stat.size);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        EXPECT_EQ(zip_fread(file, entry.bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.push_back(entry);
    }
    // Closes without writing anything and releases the source along with the archive.
    zip_discard(archive);
    zip_error_fini(&error);
    return entries;
}

// Keeps archive order and duplicates, so a comparison with ElementsAre checks the order of the
// entries as well as their names.
std::vector<QString> namesOf(const std::vector<ZipEntry>& entries)
{
    std::vector<QString> names;
    for (const ZipEntry& e : entries)
        names.push_back(e.name);
    return names;
}

// Starts at the highest byte and shifts down to the lowest: the bytes 50 4b 03 04 become
// 0x04034b50, the first signature searched for below. The cast to quint8 stops a byte above 0x7f
// from being sign-extended. Four bytes must be present at the position.
quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(bytes.at(at + i));
    return v;
}
// Low byte first: 0d 00 is 13, the length of "manifest.json". Two bytes must be present at the
// position.
quint16 littleEndian16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) | (static_cast<quint8>(bytes.at(at + 1)) << 8));
}

// Calls `patch(headerAt, sizeAt, nameAt)` for the local and the central
// header of the entry `name`, to forge what an archive states.
template <typename F> QByteArray patchHeaders(QByteArray zip, const QByteArray& name, F patch)
{
    // The same field sits at a different offset in each kind of header, counted from its
    // signature: the size at 22 in the local one and 24 in the central one, the name at 30 and 46.
    const struct {
        quint32 signature;
        int sizeAt, nameLengthAt, nameAt;
    } headers[] = {{0x04034b50, 22, 26, 30}, {0x02014b50, 24, 28, 46}};
    int patched = 0;
    for (const auto& h : headers) {
        // The bound keeps the fixed part of a header inside the archive, so the reads below stay
        // in range. A name running past the end comes back shorter from mid() and does not match.
        for (qsizetype at = 0; at + h.nameAt <= zip.size(); ++at) {
            // Signature, name length and name all have to agree. The length keeps a longer entry
            // name that merely begins with the wanted one from being patched.
            if (littleEndian32(zip, at) != h.signature || littleEndian16(zip, at + h.nameLengthAt) != name.size()
                || zip.mid(at + h.nameAt, name.size()) != name)
                continue;
            // The patch changes the local copy in place and must not alter its length, or the
            // offsets stored in the archive and the rest of this scan would no longer fit.
            patch(zip, at + h.sizeAt, at + h.nameAt);
            ++patched;
        }
    }
    // One local and one central header are expected. A misspelled name gives 0 and fails here
    // instead of yielding an unforged archive that tests nothing.
    EXPECT_EQ(patched, 2) << name.toStdString();
    return zip;
}

// The archive with the uncompressed size of the entry `name` stated as `size`.
QByteArray withStatedSize(const QByteArray& zip, const QByteArray& name, quint32 size)
{
    // Writes the number low byte first: 200'000 is 0x00030d40 and becomes 40 0d 03 00. The packed
    // data stays as it was, so statement and content disagree.
    return patchHeaders(zip, name, [size](QByteArray& bytes, qsizetype sizeAt, qsizetype) {
        for (int i = 0; i < 4; ++i)
            bytes[sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    });
}

// The archive with the entry `name` renamed to `other` of the same length
// (libzip itself refuses to write two entries of one name).
QByteArray withName(const QByteArray& zip, const QByteArray& name, const QByteArray& other)
{
    // Both names need the same length, as "manifest.jsoX" and "manifest.json" with 13 bytes each;
    // otherwise the bytes behind the name would shift.
    return patchHeaders(zip, name,
        [&other](QByteArray& bytes, qsizetype, qsizetype nameAt) { bytes.replace(nameAt, other.size(), other); });
}

// The accepted starting point from which the refusal cases deviate. The ordered JSON type keeps
// the keys in the order written here.
Json validManifest()
{
    return Json {{"app", "kladdora"}, {"format", 1}, {"schemaVersion", 2}, {"createdAt", "2025-03-01T13:05:09.250Z"},
        {"encrypted", false}};
}

// dump() throws on text that is not valid UTF-8, so the cases with broken manifests pass raw bytes
// to archiveWith() instead of going through this helper.
QByteArray text(const Json& json)
{
    return QByteArray::fromStdString(json.dump());
}

// An archive with the manifest, a database entry and the given extra items.
QByteArray archiveWith(const QByteArray& manifest, std::vector<ZipItem> extra = {})
{
    // The database entry is plain text, not an SQLite file. Archives built here are still
    // accepted, so reading a backup must not depend on opening its database.
    std::vector<ZipItem> items {{"manifest.json", manifest}, {"database.sqlite", "database bytes"}};
    items.insert(items.end(), extra.begin(), extra.end());
    return makeZip(items);
}

// The callback gets a fresh valid manifest and changes or erases keys in it, so whatever it
// touches is the cause of the refusal.
QByteArray withManifest(const std::function<void(Json&)>& change)
{
    Json manifest = validManifest();
    change(manifest);
    return archiveWith(text(manifest));
}

// The reason of the refusal, or "accepted".
std::string outcome(const QByteArray& bytes, std::uint64_t limit = kBackupSizeLimit, std::string* detail = nullptr)
{
    // Only InvalidBackupException is turned into a result; another exception leaves the function
    // and fails the test. On success detail keeps the value the caller gave it.
    try {
        readBackupBytes(bytes, limit);
        return "accepted";
    } catch (const InvalidBackupException& e) {
        if (detail)
            *detail = e.detail();
        // Ties the exception's message to its reason for every refusal that passes through here.
        EXPECT_EQ(std::string(e.what()), "Invalid backup (" + e.reason() + ")");
        return e.reason();
    }
}

// --- Data directories -----------------------------------------------------

// A data directory with a database of a small class (encrypted with a
// password) and two pictures.
struct DataDir {
    explicit DataDir(std::optional<QString> password = std::nullopt)
    {
        if (password)
            makeEncryptedDatabase(paths.databaseFile(), *password, smallClass);
        else
            makePlainDatabase(paths.databaseFile(), smallClass);
        // Different sizes and seeds give two distinct names, and the sizes are multiples of 4 as
        // noise() needs.
        pictures = {addPicture(paths, 20'000, 1), addPicture(paths, 30'000, 2)};
        // Sorted by name, because the tests expect the pictures in the archive in this order and
        // address them by index.
        pictures.sort();
    }
    TempDir dir;
    // Built from dir, so it has to be declared after it. Both are ready before the constructor
    // body writes the database.
    AppPaths paths {dir.path()};
    QStringList pictures;
};

// Runs the whole way once: open, export, close, read back. password opens the source database and
// must match it; it is not needed for reading the archive.
BackupContents exportAndRead(const AppPaths& paths, const QString& file, std::optional<QString> password = {})
{
    auto db = await(openDatabaseFile(paths.databaseFile(), password));
    await(exportBackup(db, paths, file));
    await(db->close());
    return await(readBackup(file));
}

QStringList dumpOf(const QString& file, const std::optional<QString>& password)
{
    // Opens and closes the file for itself, so it can be called before an export or after an
    // installation without leaving a connection open.
    auto db = await(openDatabaseFile(file, password));
    QStringList dump = dumpTables(*db);
    await(db->close());
    return dump;
}

// A fixed time makes the name of the directory for replaced data predictable and lets a test
// install twice within the same second.
const QDateTime kInstallTime(QDate(2025, 3, 1), QTime(14, 5, 9));

} // namespace

// --- Export and read ------------------------------------------------------

TEST(Backup, ExportThenInstallBringsBackDatabaseAndPictures)
{
    // Runs once without and once with a password. The password contains an apostrophe, the
    // character that ends a string literal in SQL.
    for (const std::optional<QString>& password : {std::optional<QString>(), std::optional<QString>("Schul'pass")}) {
        SCOPED_TRACE(password.value_or("plain").toStdString());
        DataDir source(password);
        const QStringList dump = dumpOf(source.paths.databaseFile(), password);
        TempDir out;
        const BackupContents contents = exportAndRead(source.paths, out.file("backup.zip"), password);
        EXPECT_EQ(contents.manifest.encrypted, password.has_value());

        // The target has data of its own, which the installation replaces.
        TempDir target;
        const AppPaths to {target.path()};
        // The fresh target is given another database and a picture with a seed of its own, so data
        // that survived the installation would show in the comparisons below.
        makePlainDatabase(to.databaseFile());
        addPicture(to, 1000, 99);
        installBackup(contents, to);

        // An encrypted database has to arrive byte for byte, not decrypted or rewritten. The
        // comparison stands before dumpOf(), which opens the installed file.
        EXPECT_EQ(readAll(to.databaseFile()), readAll(source.paths.databaseFile()));
        EXPECT_EQ(isEncryptedDatabase(to.databaseFile()), password.has_value());
        EXPECT_EQ(dumpOf(to.databaseFile(), password), dump);
        EXPECT_EQ(tree(to.pictures()), tree(source.paths.pictures()));
    }
}

TEST(Backup, ArchiveHoldsManifestDatabaseAndPicturesInOrder)
{
    DataDir source;
    // Only regular files directly in the directory are pictures.
    writeAll(QDir(source.paths.pictures()).filePath("sub/inner.jpg"), "inner");
    // A symbolic link to a real picture: following it would put the same image into the archive
    // twice under two names.
    QFile::link(QDir(source.paths.pictures()).filePath(source.pictures.at(0)),
        QDir(source.paths.pictures()).filePath("link.jpg"));
    TempDir out;
    // Taken directly before and after the export to enclose the manifest's createdAt, whose exact
    // value cannot be known.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto db = await(openDatabaseFile(source.paths.databaseFile(), std::nullopt));
    await(exportBackup(db, source.paths, out.file("backup.zip")));
    await(db->close());
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const std::vector<ZipEntry> entries = unzip(readAll(out.file("backup.zip")));
    // Stops the test on a mismatch, since the lines below use the entries 0 to 3 by index.
    ASSERT_THAT(namesOf(entries),
        ElementsAre("manifest.json", "database.sqlite", "pictures/" + source.pictures.at(0),
            "pictures/" + source.pictures.at(1)));
    for (const ZipEntry& e : entries) {
        SCOPED_TRACE(e.name.toStdString());
        // Pictures are expected stored, because already compressed image data hardly shrinks;
        // manifest and database are deflated.
        EXPECT_EQ(e.method, e.name.startsWith("pictures/") ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX);
        // For Unix entries the upper 16 bits hold the file mode: 0100644 is a regular file,
        // writable by its owner and readable by everybody.
        EXPECT_EQ(e.attributes, 0100644u << 16);
    }
    EXPECT_EQ(entries[1].bytes, readAll(source.paths.databaseFile()));
    EXPECT_EQ(entries[2].bytes, readAll(QDir(source.paths.pictures()).filePath(source.pictures.at(0))));
    EXPECT_EQ(entries[3].bytes, readAll(QDir(source.paths.pictures()).filePath(source.pictures.at(1))));

    const Json manifest = Json::parse(entries[0].bytes.toStdString());
    std::vector<std::string> keys;
    // Parsing into the ordered type keeps the order of the file, so the check below covers the key
    // order too.
    for (const auto& item : manifest.items())
        keys.push_back(item.key());
    EXPECT_THAT(keys, ElementsAre("app", "format", "schemaVersion", "createdAt", "encrypted"));
    EXPECT_EQ(manifest["app"], "kladdora");
    // The type is checked on its own because the JSON library treats 1 and 1.0 as equal; the
    // comparison below would accept a fraction.
    EXPECT_TRUE(manifest["format"].is_number_integer());
    EXPECT_EQ(manifest["format"], 1);
    EXPECT_TRUE(manifest["schemaVersion"].is_number_integer());
    EXPECT_EQ(manifest["schemaVersion"], 2);
    EXPECT_EQ(manifest["encrypted"], false);
    const QString created = QString::fromStdString(manifest["createdAt"].get<std::string>());
    // Demands exactly three digits of milliseconds and a closing Z, stricter than the date parser
    // used below.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)").match(created).hasMatch())
        << created.toStdString();
    const QDateTime createdAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    // Allows one millisecond below the start and none above the end.
    EXPECT_GE(createdAt, before.addMSecs(-1));
    EXPECT_LE(createdAt, after);
}

TEST(Backup, ExportWithoutPicturesDirectoryHasTwoEntries)
{
    TempDir data;
    const AppPaths paths {data.path()};
    makePlainDatabase(paths.databaseFile());
    TempDir out;
    auto db = await(openDatabaseFile(paths.databaseFile(), std::nullopt));
    await(exportBackup(db, paths, out.file("backup.zip")));
    await(db->close());
    // A missing pictures directory counts as having no pictures: the export succeeds and adds no
    // empty entry for it.
    EXPECT_THAT(namesOf(unzip(readAll(out.file("backup.zip")))), ElementsAre("manifest.json", "database.sqlite"));
}

TEST(Backup, FailedExportLeavesAnExistingFileAsItWas)
{
    DataDir source;
    // A picture larger than the file-size limit below.
    addPicture(source.paths, 200'000, 3);
    TempDir out;
    const QByteArray old("the teacher's previous backup");
    writeAll(out.file("backup.zip"), old);
    auto db = await(openDatabaseFile(source.paths.databaseFile(), std::nullopt));

    // A directory that is not there: nothing is created.
    EXPECT_THAT(failureOf(exportBackup(db, source.paths, out.file("missing/backup.zip"))), HasSubstr("Cannot write"));
    // The export must not create the missing directory to make its target writable.
    EXPECT_FALSE(QFileInfo::exists(out.file("missing")));

#ifdef Q_OS_LINUX
    // The file system refuses the bytes part-way (as on a full disk); this
    // holds for the super-user as well.
    std::string failure;
    {
        // The limit is 65'536 bytes, and the 200'000 noise bytes cannot be squeezed below it, so
        // writing fails part-way. The inner block ends the limit before the database is closed.
        const testkit::FileSizeLimit small(64 * 1024);
        failure = failureOf(exportBackup(db, source.paths, out.file("backup.zip")));
    }
    EXPECT_THAT(failure, HasSubstr("Cannot write"));
#endif
    await(db->close());
    EXPECT_EQ(readAll(out.file("backup.zip")), old);
    // The old file has to be alone in the directory: a half-written temporary file left beside it
    // would fail here.
    EXPECT_EQ(namesIn(out.path()), QStringList {"backup.zip"});
}

TEST(Backup, ExportOfAClosedDatabaseFails)
{
    DataDir source;
    auto db = await(openDatabaseFile(source.paths.databaseFile(), std::nullopt));
    await(db->close());
    TempDir out;
    EXPECT_FALSE(failureOf(exportBackup(db, source.paths, out.file("backup.zip"))).empty());
    // A null database has to be reported through the future as well, like a closed one.
    EXPECT_FALSE(failureOf(exportBackup(nullptr, source.paths, out.file("backup.zip"))).empty());
    EXPECT_TRUE(namesIn(out.path()).isEmpty());
}

TEST(Backup, ReadingRefusesFilesThatAreNoBackup)
{
    TempDir dir;
    writeAll(dir.file("notes.zip"), "Dies ist keine Sicherung.\n");
    QDir().mkpath(dir.file("folder.zip"));
    // A text file, a directory and a missing file all have to give the same reason, so callers
    // need not tell them apart.
    for (const char* name : {"notes.zip", "folder.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        // Written as try and catch because the reason inside the exception is checked, which
        // EXPECT_THROW cannot do.
        try {
            await(readBackup(dir.file(name)));
            ADD_FAILURE() << "accepted";
        } catch (const InvalidBackupException& e) {
            EXPECT_EQ(e.reason(), "invalid");
        }
    }
}

TEST(Backup, ArchivesThatAreRefused)
{
    const QByteArray valid = text(validManifest());
    // Deflates to very little, so its true size of 100'000 is known only after unpacking. The
    // cases state 10 and 200'000 to miss it in both directions.
    const QByteArray compressible(100'000, 'a');
    // Each row is one archive with the outcome it must have. The first row is accepted and proves
    // that the helpers build valid archives, so the refusals below stem from the deviation in
    // their row.
    const struct {
        const char* what;
        QByteArray archive;
        std::string reason;
        // Part of the message, given where the reason "invalid" alone would not show which check
        // refused the archive. Rows that omit it compare the reason.
        std::string detail = {};
        // One row lowers this to 500, which a 600-byte picture exceeds without a huge archive. The
        // row with two sizes of 0xF0000000 keeps the default: together they state 8'053'063'680
        // bytes, and a 32-bit sum would wrap round to 3'758'096'384.
        std::uint64_t limit = kBackupSizeLimit;
    } cases[] = {
        {"a valid archive", archiveWith(valid, {{"pictures/sub/a.jpg", "a", true}, {"readme.txt", "x"}}), "accepted"},
        {"no bytes", QByteArray(), "invalid"},
        {"text", "Dies ist keine Sicherung.\n", "invalid", "not a readable ZIP"},
        {"a cut-off archive", archiveWith(valid).chopped(30), "invalid"},
        {"no database", makeZip({{"manifest.json", valid}}), "invalid", "no database.sqlite"},
        {"no manifest", makeZip({{"database.sqlite", "db"}}), "invalid", "no manifest.json"},
        {"two manifests", withName(archiveWith(valid, {{"manifest.jsoX", valid}}), "manifest.jsoX", "manifest.json"),
            "invalid"},
        {"two databases",
            withName(archiveWith(valid, {{"database.sqlitX", "db"}}), "database.sqlitX", "database.sqlite"), "invalid"},
        {"manifest is no JSON", archiveWith("{\"app\": "), "invalid", "not UTF-8 JSON"},
        {"manifest is not UTF-8", archiveWith("{\"app\": \"kladd\xff\"}"), "invalid", "not UTF-8 JSON"},
        {"manifest is an array", archiveWith("[1, 2]"), "invalid", "not a JSON object"},
        {"another app", withManifest([](Json& m) { m["app"] = "notenbuch"; }), "invalid", "\"app\""},
        {"format 2", withManifest([](Json& m) { m["format"] = 2; }), "newerVersion"},
        {"format 2 of other keys", archiveWith(R"({"app":"kladdora","format":2})"), "newerVersion"},
        {"schemaVersion 3", withManifest([](Json& m) { m["schemaVersion"] = 3; }), "newerVersion"},
        {"schemaVersion 3 with a bad date", withManifest([](Json& m) {
             // Two faults at once settle which one is reported: the bad date wins over the newer
             // schema. A newer format is different: it gives "newerVersion" even when the other
             // keys are missing.
             m["schemaVersion"] = 3;
             m["createdAt"] = "gestern";
         }),
            "invalid", "createdAt"},
        {"a huge format", withManifest([](Json& m) { m["format"] = std::uint64_t(-1); }), "newerVersion"},
        {"format 0", withManifest([](Json& m) { m["format"] = 0; }), "invalid"},
        {"format as text", withManifest([](Json& m) { m["format"] = "1"; }), "invalid", "\"format\""},
        {"format as fraction", withManifest([](Json& m) { m["format"] = 1.0; }), "invalid", "\"format\""},
        {"schemaVersion as text", withManifest([](Json& m) { m["schemaVersion"] = "2"; }), "invalid"},
        {"createdAt a number", withManifest([](Json& m) { m["createdAt"] = 1740834309; }), "invalid", "createdAt"},
        {"createdAt no date", withManifest([](Json& m) { m["createdAt"] = "2025-02-30T10:00:00Z"; }), "invalid"},
        {"createdAt a date alone", withManifest([](Json& m) { m["createdAt"] = "2025-03-01"; }), "invalid"},
        {"encrypted as text", withManifest([](Json& m) { m["encrypted"] = "false"; }), "invalid", "encrypted"},
        {"no app", withManifest([](Json& m) { m.erase("app"); }), "invalid", "no \"app\""},
        {"no format", withManifest([](Json& m) { m.erase("format"); }), "invalid", "no \"format\""},
        {"no schemaVersion", withManifest([](Json& m) { m.erase("schemaVersion"); }), "invalid",
            "no \"schemaVersion\""},
        {"no createdAt", withManifest([](Json& m) { m.erase("createdAt"); }), "invalid", "no \"createdAt\""},
        {"no encrypted", withManifest([](Json& m) { m.erase("encrypted"); }), "invalid", "no \"encrypted\""},
        {"manifest above 1 MiB", archiveWith(valid + QByteArray(1 << 20, ' ')), "invalid", "manifest.json is larger"},
        {"entries above the limit", archiveWith(valid, {{"pictures/a.jpg", QByteArray(600, 'x')}}), "invalid",
            "more than 500", 500},
        {"sizes stated above 4 GiB",
            withStatedSize(
                withStatedSize(archiveWith(valid, {{"pictures/a.jpg", "a", true}}), "database.sqlite", 0xF0000000u),
                "pictures/a.jpg", 0xF0000000u),
            "invalid", "more than"},
        {"an entry larger than stated", withStatedSize(archiveWith(valid, {{"x.bin", compressible}}), "x.bin", 10),
            "invalid", "x.bin: unpacks to another size"},
        {"an entry smaller than stated",
            withStatedSize(archiveWith(valid, {{"x.bin", compressible}}), "x.bin", 200'000), "invalid",
            "x.bin: unpacks to another size"},
        {"picture name empty", archiveWith(valid, {{"pictures/", ""}}), "invalid", "not a picture file name"},
        {"picture name .", archiveWith(valid, {{"pictures/.", "a"}}), "invalid", "not a picture file name"},
        {"picture name ..", archiveWith(valid, {{"pictures/sub/..", "a"}}), "invalid", "not a picture file name"},
        {"picture name with a backslash", archiveWith(valid, {{"pictures/..\\..\\a.jpg", "a"}}), "invalid",
            "backslash"},
        {"an absolute name", archiveWith(valid, {{"/pictures/a.jpg", "a"}}), "invalid", "absolute"},
        {"a drive name", archiveWith(valid, {{"C:/pictures/a.jpg", "a"}}), "invalid", "absolute"},
        {"two pictures of one name", archiveWith(valid, {{"pictures/a.jpg", "1"}, {"pictures/sub/a.jpg", "2"}}),
            "invalid", "two pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, because outcome() leaves it alone when an archive is accepted and an
        // old message would otherwise carry over.
        std::string detail;
        EXPECT_EQ(outcome(c.archive, c.limit, &detail), c.reason);
        EXPECT_THAT(detail, HasSubstr(c.detail));
    }
}

TEST(Backup, ReadingKeepsEntriesInArchiveOrder)
{
    Json manifest = validManifest();
    manifest["encrypted"] = true;
    // Mixes stored and deflated entries and puts b.jpg before a.jpg, so sorting by name would be
    // noticed.
    const BackupContents contents = readBackupBytes(
        archiveWith(text(manifest), {{"pictures/b.jpg", "B", true}, {"readme.txt", "R"}, {"pictures/a.jpg", "A"}}));
    // QDateTime compares points in time, so this holds whatever zone the value is in; the next
    // line checks separately that it was converted to local time.
    EXPECT_EQ(contents.manifest.createdAt, QDateTime(QDate(2025, 3, 1), QTime(13, 5, 9, 250), Qt::UTC));
    EXPECT_EQ(contents.manifest.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(contents.manifest.encrypted);
    EXPECT_EQ(contents.manifest.schemaVersion, 2);
    // The manifest is missing from this list because it is returned in its own field, while
    // unknown entries such as readme.txt are kept.
    const QList<BackupEntry> expected {
        {"database.sqlite", "database bytes"}, {"pictures/b.jpg", "B"}, {"readme.txt", "R"}, {"pictures/a.jpg", "A"}};
    EXPECT_EQ(contents.entries, expected);
    // What the archive builder writes reads back the same.
    EXPECT_EQ(readBackupBytes(buildBackupArchive(contents)), contents);
}

// --- Installation ---------------------------------------------------------

TEST(Backup, InstallMovesTheDataAsideAndWritesTheBackup)
{
    TempDir data;
    const AppPaths paths {data.path()};
    // Short texts stand in for real files; the installation is expected to move and write them
    // without opening a database.
    writeAll(paths.databaseFile(), "old database");
    // The journal belongs to the old database. Left beside the new one, SQLite could take it for
    // an unfinished transaction and roll old pages into the new file.
    writeAll(paths.databaseFile() + "-journal", "old journal");
    writeAll(QDir(paths.pictures()).filePath("old.jpg"), "old picture");
    // Taken before the installation, with paths relative to the data directory, so it can be
    // compared directly with the tree of the directory set aside.
    const QStringList oldData = tree(data.path());

    const BackupContents contents = readBackupBytes(archiveWith(text(validManifest()),
        {{"pictures/a.jpg", "A", true}, {"pictures/sub/b.jpg", "B"}, {"readme.txt", "ignored"}}));
    installBackup(contents, paths, kInstallTime);

    const QString aside = paths.replacedDir(kInstallTime);
    EXPECT_TRUE(aside.endsWith("/replaced/2025-03-01T14-05-09")) << aside.toStdString();
    EXPECT_EQ(tree(aside), oldData);
    // No journal remains beside the new database, and readme.txt was not unpacked.
    EXPECT_EQ(namesIn(data.path()), (QStringList {"kladdora.sqlite", "pictures", "replaced"}));
    EXPECT_EQ(readAll(paths.databaseFile()), "database bytes");
    // The entry pictures/sub/b.jpg lands as b.jpg: the part after the last slash is its name,
    // which is why two pictures ending in the same name are refused when reading.
    EXPECT_EQ(namesIn(paths.pictures()), (QStringList {"a.jpg", "b.jpg"}));
    EXPECT_EQ(readAll(QDir(paths.pictures()).filePath("b.jpg")), "B");
}

TEST(Backup, TwoInstallsInOneSecondKeepBothReplacedSets)
{
    TempDir data;
    const AppPaths paths {data.path()};
    writeAll(paths.databaseFile(), "original");
    // Uses the picture's name as its content, so a single argument tells the two backups apart in
    // the checks below.
    const auto backup = [](const char* db, const char* picture) {
        return readBackupBytes(makeZip({{"manifest.json", text(validManifest())}, {"database.sqlite", db},
            {QByteArray("pictures/") + picture, picture}}));
    };
    installBackup(backup("first", "1.jpg"), paths, kInstallTime);
    // Same time as before, so the directory name is already taken and the second set must get a
    // suffix instead of overwriting the first.
    installBackup(backup("second", "2.jpg"), paths, kInstallTime);

    const QString first = paths.replacedDir(kInstallTime);
    // The original data had no pictures, so its set holds the database alone.
    EXPECT_EQ(namesIn(first), QStringList {"kladdora.sqlite"});
    EXPECT_EQ(readAll(first + "/kladdora.sqlite"), "original");
    // The set with -2 holds what the first installation had put in place, not the original.
    EXPECT_EQ(readAll(first + "-2/kladdora.sqlite"), "first");
    EXPECT_EQ(namesIn(first + "-2/pictures"), QStringList {"1.jpg"});
    EXPECT_EQ(readAll(paths.databaseFile()), "second");
    EXPECT_EQ(namesIn(paths.pictures()), QStringList {"2.jpg"});
}

TEST(Backup, InstallRefusesUnsafeContentsBeforeTouchingTheData)
{
    TempDir data;
    const AppPaths paths {data.path()};
    writeAll(paths.databaseFile(), "current");
    writeAll(QDir(paths.pictures()).filePath("p.jpg"), "current picture");
    const QStringList before = tree(data.path());
    // Built by hand and so never checked by readBackupBytes(): the installation has to do its own
    // checks for a missing database and for picture names that could leave the directory.
    const BackupContents unsafe[] = {
        {BackupManifest {}, {{"pictures/a.jpg", "A"}}},
        {{}, {{"database.sqlite", "db"}, {"pictures/..", "x"}}},
        {{}, {{"database.sqlite", "db"}, {"pictures/a\\b.jpg", "x"}}},
    };
    for (const BackupContents& contents : unsafe) {
        EXPECT_THROW(installBackup(contents, paths, kInstallTime), InvalidBackupException);
        // Compared after every refusal. The rows share one data directory, so a change made by one
        // of them would also distort the next.
        EXPECT_EQ(tree(data.path()), before);
    }
}

TEST(Backup, InstallThroughTheSessionNeedsTheOldPasswordAfterwards)
{
    DataDir source(QStringLiteral("geheim"));
    const QStringList dump = dumpOf(source.paths.databaseFile(), QStringLiteral("geheim"));
    TempDir out;
    const BackupContents contents = exportAndRead(source.paths, out.file("backup.zip"), QStringLiteral("geheim"));

    TempDir target;
    // The target starts without a password, so a locked state later can only come from the
    // installed backup.
    makePlainDatabase(AppPaths {target.path()}.databaseFile());
    DatabaseSession session(AppPaths {target.path()});
    session.start();
    // Opening runs in the background; the comparison of the tree below needs a session that has
    // settled.
    ASSERT_TRUE(waitUntil([&] { return session.state().hasData(); }));

    // A refused installation changes nothing, and the data opens again.
    const QStringList before = tree(target.path());
    try {
        // Empty contents lack a database, so installBackup() throws inside the callback. The
        // exception must reach the caller through the future of replaceData().
        await(session.replaceData([](const AppPaths& paths) { installBackup({}, paths); }));
        ADD_FAILURE() << "installed contents without a database";
    } catch (const InvalidBackupException& e) {
        EXPECT_EQ(e.reason(), "invalid");
    }
    EXPECT_EQ(tree(target.path()), before);
    ASSERT_TRUE(session.state().hasData());
    // The session has to be open again after the failure, not stuck in the closed state the
    // replacement needed.
    EXPECT_TRUE(std::holds_alternative<DatabaseOpen>(session.state().value()));

    // contents is captured by value, so the callback does not depend on how long this frame's copy
    // lives.
    await(session.replaceData([contents](const AppPaths& paths) { installBackup(contents, paths); }));
    ASSERT_TRUE(session.state().hasData());
    // The data was open a moment ago but is encrypted now, so the session must ask for the
    // password of the backup.
    EXPECT_TRUE(std::holds_alternative<DatabaseLocked>(session.state().value()));
    // A wrong password is an ordinary answer, false rather than an exception, and leaves the
    // session ready for the next attempt.
    EXPECT_FALSE(await(session.unlock(QStringLiteral("falsch"))));
    ASSERT_TRUE(await(session.unlock(QStringLiteral("geheim"))));
    EXPECT_EQ(dumpTables(*session.database()), dump);
}

// --- Replaced data --------------------------------------------------------

// A data directory whose encrypted data and picture two installs of a
// plain backup replaced, with a set without a database and a directory
// someone else named.
class ReplacedDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        makeEncryptedDatabase(paths.databaseFile(), QStringLiteral("alt"));
        addPicture(paths, 5000, 7);
        // Has to be taken before the first installation, which moves exactly these files away.
        original = tree(data.path());
        TempDir plain;
        makePlainDatabase(plain.file("kladdora.sqlite"));
        // The bytes are kept in a member, since the temporary directory they come from ends with
        // this function.
        plainDb = readAll(plain.file("kladdora.sqlite"));
        const auto backup = [&](const char* picture) {
            return readBackupBytes(makeZip({{"manifest.json", text(validManifest())}, {"database.sqlite", plainDb},
                {QByteArray("pictures/") + picture, picture}}));
        };
        // Afterwards the directory at holds the encrypted original and the data directory holds
        // the first backup with 1.jpg.
        installBackup(backup("1.jpg"), paths, kInstallTime);
        // Moves the first backup to the name with -2 and leaves the second one, with 2.jpg, as the
        // current data.
        installBackup(backup("2.jpg"), paths, kInstallTime);
        // A set one day older that has a picture but no database, so it is listed but cannot be
        // restored.
        writeAll(paths.replacedDir(kInstallTime.addDays(-1)) + "/pictures/x.jpg", "x");
        // The name is no time, so this directory has to be listed without one.
        writeAll(QDir(data.path()).filePath("replaced/Notizen/a.txt"), "a");
        sets = listReplacedData(paths);
    }

    TempDir data;
    const AppPaths paths {data.path()};
    QStringList original; // the data directory before the installs
    QByteArray plainDb; // the backups' database
    // Computed from paths, which is computed from data: the three have to stay declared in this
    // order.
    const QString at = paths.replacedDir(kInstallTime);
    QList<ReplacedDataSet> sets;
};

TEST_F(ReplacedDataTest, SetsAreListedNewestFirst)
{
    // Sizes add up database and pictures: 1.jpg contains its own name, 5 bytes, and the original
    // picture has 5'000. With equal times the higher suffix counts as newer, and the directory
    // without a time comes last.
    const QList<ReplacedDataSet> expected {
        {at + "-2", kInstallTime, plainDb.size() + 5, true, false},
        {at, kInstallTime, QFileInfo(at + "/kladdora.sqlite").size() + 5000, true, true},
        {paths.replacedDir(kInstallTime.addDays(-1)), kInstallTime.addDays(-1), 1, false, false},
        {QDir(data.path()).filePath("replaced/Notizen"), QDateTime(), 1, false, false},
    };
    ASSERT_EQ(sets.size(), expected.size());
    for (qsizetype i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        // Compares canonical paths so that a symbolic link in the temporary directory's path does
        // not make the same directory look different.
        EXPECT_EQ(
            QFileInfo(sets[i].directory).canonicalFilePath(), QFileInfo(expected[i].directory).canonicalFilePath());
        EXPECT_EQ(sets[i].time, expected[i].time);
        EXPECT_EQ(sets[i].size, expected[i].size);
        EXPECT_EQ(sets[i].hasDatabase, expected[i].hasDatabase);
        EXPECT_EQ(sets[i].encrypted, expected[i].encrypted);
    }
}

// Refusals change nothing: a set without a database, and directories that
// are not sets of this data directory.
TEST_F(ReplacedDataTest, RestoreRefusesWhatIsNoSetOfTheDataAndChangesNothing)
{
    // sets[2] is used below, so a listing of another length must stop the test here.
    ASSERT_EQ(sets.size(), 4);
    TempDir elsewhere;
    makePlainDatabase(elsewhere.file("kladdora.sqlite"));
    const QStringList before = tree(data.path());
    // In order: a set without a database, a real database outside the data directory, the data
    // directory itself, the directory of the sets reached through "..", and a set that does not
    // exist.
    for (const QString& directory : {sets[2].directory, elsewhere.path(), data.path(),
             QDir(data.path()).filePath("replaced/../replaced"), QDir(data.path()).filePath("replaced/missing")}) {
        SCOPED_TRACE(directory.toStdString());
        ReplacedDataSet set;
        set.directory = directory;
        // Claims a database for each directory, even the set that has none, so the refusal has to
        // come from looking at the disk and not from this field.
        set.hasDatabase = true;
        EXPECT_THROW(restoreReplacedData(set, paths, kInstallTime), std::runtime_error);
        EXPECT_EQ(tree(data.path()), before);
    }
}

TEST_F(ReplacedDataTest, RestoringTheOriginalMovesTheCurrentDataAsideOnceMore)
{
    ASSERT_EQ(sets.size(), 4);
    // Read before the restore, which moves this file into a new set.
    const QByteArray current = readAll(paths.databaseFile());
    // sets[1] is the encrypted original, listed after the set with -2. The time is again the same,
    // so the current data needs one more free name.
    restoreReplacedData(sets[1], paths, kInstallTime);
    QStringList now = tree(data.path());
    // Keeps the paths of the database and the pictures and drops those below replaced/, which did
    // not exist when original was taken.
    EXPECT_EQ(now.filter(QRegularExpression("^(kladdora|pictures)")), original);
    EXPECT_FALSE(QFileInfo::exists(at));
    // The suffix goes on to -3 although the name without a suffix has just become free; reusing
    // that one would make the newest set look like the oldest.
    EXPECT_EQ(readAll(at + "-3/kladdora.sqlite"), current);
    EXPECT_EQ(namesIn(at + "-3/pictures"), QStringList {"2.jpg"});
    EXPECT_EQ(listReplacedData(paths).first().directory, at + "-3");
    // Opening with the first password shows that the encrypted database is back in place and
    // usable, not just present under the right name.
    const auto reopened = await(openDatabaseFile(paths.databaseFile(), QStringLiteral("alt")));
    await(reopened->close());
}
