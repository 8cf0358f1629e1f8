// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/picture_store.h"

#include "data/errors.h"
#include "data/storage/atomic_file.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kladdora {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// The key under which a directory's imports are remembered.
QString directoryKey(const QString& directory)
{
    return QDir::cleanPath(QDir(directory).absolutePath());
}

// The names this process has imported, per pictures directory. The mutex also
// makes "remember the name, then see whether the file exists" (import) and
// "see whether the name is protected, then delete the file" (clean-up) two
// indivisible steps, so a clean-up cannot delete a file between an import's
// finding it present and the import answering its name.
class ImportRegistry {
public:
    static ImportRegistry& instance()
    {
        static ImportRegistry registry;
        return registry;
    }

    std::mutex mutex;

    // Call with the mutex held.
    void add(const QString& key, const QString& name) { names_[key].insert(name); }

    // Call with the mutex held. A directory entry is protected when it is an
    // imported picture or the temporary file of one being written
    // ("<name>.XXXXXX").
    bool isProtected(const QString& key, const QString& entry) const
    {
        const auto it = names_.constFind(key);
        if (it == names_.constEnd())
            return false;
        if (it->contains(entry))
            return true;
        for (const QString& name : *it) {
            if (entry.size() > name.size() && entry.startsWith(name) && entry.at(name.size()) == QLatin1Char('.'))
                return true;
        }
        return false;
    }

private:
    QHash<QString, QSet<QString>> names_;
};

// Clean-ups wait on database jobs while they run; they get their own threads
// so that they never hold up imports and other work of the global pool.
Q_GLOBAL_STATIC(QThreadPool, cleanupPool)

// Holds a reference to the database for a background task. The database
// object belongs to the application thread and must be destroyed there, so a
// reference dropped elsewhere is handed back to that thread to be dropped.
class AppThreadRef {
public:
    explicit AppThreadRef(std::shared_ptr<AppDatabase> database)
        : database_(std::move(database))
    {
    }
    AppThreadRef(const AppThreadRef&) = default;
    AppThreadRef(AppThreadRef&&) = default;
    AppThreadRef& operator=(const AppThreadRef&) = delete;
    AppThreadRef& operator=(AppThreadRef&&) = delete;
    ~AppThreadRef()
    {
        if (!database_)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(
                app, [database = std::move(database_)] {}, Qt::QueuedConnection);
    }

    AppDatabase& operator*() const { return *database_; }

private:
    std::shared_ptr<AppDatabase> database_;
};

// True when the file exists and holds exactly these bytes.
bool holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// Writes the picture unless the directory already holds it. The name is
// remembered first, so from here on no clean-up of this process deletes the
// file or its temporary file. The bytes go to a temporary file in the same
// directory that is synced to disk and then renamed over the name, so the
// name never shows a partly written picture.
void storeOnce(const QString& directory, const QString& name, const QByteArray& jpeg)
{
    const QString path = QDir(directory).filePath(name);
    ImportRegistry& registry = ImportRegistry::instance();
    {
        std::lock_guard lock(registry.mutex);
        registry.add(directoryKey(directory), name);
        if (holds(path, jpeg))
            return;
    }
    if (!QDir().mkpath(directory))
        throw FileError::fromErrno(errno, "Cannot create the pictures directory " + text(directory));
    writeFileAtomically(path, jpeg);
    syncDirectory(directory);
}

// One step of the clean-up, read on the database worker: either the next
// checkpoints to decode, or, when none is left, the number of deleted files.
struct CleanupStep {
    std::vector<QString> payloads;
    std::int64_t lastId = 0;
    int deleted = 0;
};

// Checkpoints are read in batches so that the payloads of all checkpoints
// never have to be in memory at once; decoding happens off the database
// worker. At least one checkpoint per batch, however large.
constexpr int batchRows = 16;
constexpr qsizetype batchChars = 8 * 1024 * 1024;

// Deletes the regular files directly in the directory that are neither
// referenced nor imported by this process; answers how many. Symbolic links,
// subdirectories and other entries stay.
int deleteUnreferenced(const QString& directory, const QSet<QString>& referenced)
{
    const QDir dir(directory);
    if (!dir.exists())
        return 0;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    const QString key = directoryKey(directory);
    ImportRegistry& registry = ImportRegistry::instance();
    int deleted = 0;
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || referenced.contains(entry.fileName()))
            continue;
        std::lock_guard lock(registry.mutex);
        if (registry.isProtected(key, entry.fileName()))
            continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            if (!QFileInfo::exists(entry.filePath()))
                continue; // gone already
            throw std::runtime_error(
                "Cannot delete picture " + text(entry.filePath()) + ": " + text(file.errorString()));
        }
        ++deleted;
    }
    return deleted;
}

// The clean-up, run on a background thread; waits for the database jobs it
// posts. The references are complete only when every checkpoint has been read
// and then the students: the last database job finds no checkpoint left,
// reads the students' pictures and deletes in the same job, so no write can
// come between the final reading and the deleting.
//
// Reading the checkpoints over several jobs is sound because a checkpoint's
// payload never changes and new checkpoints get ids above all earlier ones,
// which the id-ordered reading still reaches. A name that a student holds at
// the end is read at the end; a name that a checkpoint holds at the end is
// read with that checkpoint. Names that appear later are copied from those,
// or imported, which protects them.
int collect(const QString& directory, AppDatabase& database, const PictureStore::PayloadPictures& picturesOf)
{
    if (!QFileInfo(directory).isDir())
        return 0;
    QSet<QString> referenced;
    std::int64_t lastId = 0;
    for (;;) {
        QFuture<CleanupStep> future = database.run([directory, referenced, lastId](SqlContext& ctx) {
            CleanupStep step;
            Statement checkpoints
                = ctx.prepare("SELECT id, payload FROM checkpoints WHERE id > ?1 ORDER BY id LIMIT ?2");
            checkpoints.bind(1, lastId);
            checkpoints.bind(2, batchRows);
            qsizetype chars = 0;
            while (chars < batchChars && checkpoints.step()) {
                step.lastId = checkpoints.requireInt64(0);
                step.payloads.push_back(checkpoints.requireText(1));
                chars += step.payloads.back().size();
            }
            if (!step.payloads.empty())
                return step;

            QSet<QString> names = referenced;
            Statement students = ctx.prepare("SELECT picture FROM students WHERE picture IS NOT NULL");
            while (students.step())
                names.insert(students.text(0));
            step.deleted = deleteUnreferenced(directory, names);
            return step;
        });
        // Waited for first: Qt 6.4's result() on a job still running can miss
        // an exception the job sets meanwhile and read its storage as a result.
        future.waitForFinished();
        CleanupStep step = future.result();
        if (step.payloads.empty())
            return step.deleted;
        for (const QString& payload : step.payloads)
            referenced.unite(picturesOf(payload));
        lastId = step.lastId;
    }
}

} // namespace

PictureStore::PictureStore(QString directory)
    : directory_(std::move(directory))
{
}

bool PictureStore::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            return false;
    }
    return true;
}

QString PictureStore::file(const QString& name) const
{
    if (!isPlainName(name))
        return {};
    return QDir(directory_).filePath(name);
}

QByteArray PictureStore::encodePicture(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    // No format given: the reader recognises it by the content.
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // EXIF orientation: the pixels come upright
    // Only the centred square at maxSide is kept, so an image that is larger
    // is decoded straight at the size where its shorter side is maxSide. A
    // decoder that can scale while decoding (JPEG, by eighths) then never
    // holds the full image: a photo of 100 megapixels would need 400 MB,
    // above QImageReader's allocation limit (256 MB by default). The size
    // read here is the stored one, before the EXIF orientation turns it; the
    // factor is the same in either orientation, and the square is cut below,
    // once the image is upright. No clip rectangle: with one, the JPEG
    // decoder scales only by powers of two that divide the rectangle's corner
    // and size, down to not at all.
    const QSize storedSize = reader.size();
    const int storedSide = std::min(storedSize.width(), storedSize.height());
    if (storedSide > maxSide && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const double factor = double(maxSide) / storedSide;
        reader.setScaledSize(QSize(std::max(maxSide, qRound(storedSize.width() * factor)),
            std::max(maxSide, qRound(storedSize.height() * factor))));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw UnsupportedImageError();

    // The centred square of the shorter side, scaled down to at most maxSide.
    const int side = std::min(image.width(), image.height());
    const int target = std::min(side, maxSide);
    QImage region = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    image = QImage();
    if (region.colorSpace().isValid() && region.colorSpace() != QColorSpace(QColorSpace::SRgb))
        region.convertToColorSpace(QColorSpace(QColorSpace::SRgb));

    // A fresh opaque image: transparent parts become white instead of the
    // undefined colour JPEG would give them, and no metadata of the source
    // (text chunks, resolution) reaches the stored file.
    QImage square(side, side, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        painter.drawImage(0, 0, region);
    }
    region = QImage();
    if (target < side)
        square
            = square.scaled(target, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); // averages when shrinking

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(square))
        throw std::runtime_error("Cannot encode the picture as JPEG: " + text(writer.errorString()));
    return jpeg;
}

QString PictureStore::nameFor(const QByteArray& jpeg)
{
    return QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".jpg");
}

QFuture<QString> PictureStore::import(QByteArray bytes) const
{
    return QtConcurrent::run([directory = directory_, bytes = std::move(bytes)](QPromise<QString>& promise) {
        try {
            const QByteArray jpeg = encodePicture(bytes);
            const QString name = nameFor(jpeg);
            storeOnce(directory, name, jpeg);
            promise.addResult(name);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

QFuture<int> PictureStore::collectGarbage(std::shared_ptr<AppDatabase> database, PayloadPictures picturesOf) const
{
    if (!database)
        throw std::invalid_argument("collectGarbage needs an open database");
    if (!picturesOf)
        throw std::invalid_argument("collectGarbage needs a reader for checkpoint payloads");
    return QtConcurrent::run(cleanupPool(),
        [directory = directory_, database = AppThreadRef(std::move(database)), picturesOf = std::move(picturesOf)](
            QPromise<int>& promise) {
            try {
                promise.addResult(collect(directory, *database, picturesOf));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
}

} // namespace kladdora
