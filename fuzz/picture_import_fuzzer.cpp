// SPDX-License-Identifier: GPL-3.0-or-later
// Picture import as the students' picture dialog runs it: any bytes, into a
// pictures directory made once for the run. The import either fails with
// UnsupportedImageError or stores a file under the name it answers: a JPEG,
// square, at most PictureStore::maxSide on a side, named by the digest of its
// bytes. The stored file is removed again so the directory stays small.
#include "data/storage/picture_store.h"
#include "fuzz_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <memory>

using namespace kladdora;

namespace {

// One application object for the whole run, on the offscreen platform:
// image plug-ins, painting and the thread pool need it.
void startGuiApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "picture_import_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Removed again when the run ends normally.
std::unique_ptr<QTemporaryDir> directory;
std::unique_ptr<PictureStore> store;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQtWarnings();
    startGuiApplication();
    directory = std::make_unique<QTemporaryDir>();
    if (!directory->isValid())
        fuzz::fail("a temporary directory", __FILE__, __LINE__);
    store = std::make_unique<PictureStore>(directory->filePath(QStringLiteral("pictures")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString name;
    try {
        QFuture<QString> imported = store->import(fuzz::bytesOf(data, size));
        // Finished first: in Qt 6.4, result() on a task that is still
        // running can miss an exception the task sets just then, and read
        // the exception's storage as a result (a crash seen here once in
        // about 480,000 runs). waitForFinished() rethrows it reliably.
        imported.waitForFinished();
        name = imported.result();
    } catch (const UnsupportedImageError&) {
        return 0;
    }
    FUZZ_CHECK(PictureStore::isPlainName(name));
    QFile file(store->file(name));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    FUZZ_CHECK(PictureStore::nameFor(stored) == name);
    QImageReader reader(store->file(name));
    FUZZ_CHECK(reader.format() == "jpeg");
    const QSize side = reader.size();
    FUZZ_CHECK(side.width() == side.height() && side.width() >= 1 && side.width() <= PictureStore::maxSide);
    FUZZ_CHECK(file.remove());
    return 0;
}
