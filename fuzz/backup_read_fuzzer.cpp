// SPDX-License-Identifier: GPL-3.0-or-later
// Backup archives as readBackupBytes reads them. Any bytes are either
// refused with InvalidBackupException or read; what is read builds an
// archive again that reads back to the same contents. The size limit is
// smaller than the program's so that a stated size near it stays within the
// fuzzer's memory limit; the check against it is the same.
#include "data/backup/backup_archive.h"
#include "data/storage/picture_store.h"
#include "fuzz_support.h"

#include <stdexcept>

using namespace kladdora;

namespace {

constexpr std::uint64_t sizeLimit = std::uint64_t(64) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::useGermanTime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BackupContents contents;
    try {
        contents = readBackupBytes(fuzz::bytesOf(data, size), sizeLimit);
    } catch (const InvalidBackupException&) {
        return 0;
    }
    FUZZ_CHECK(contents.entry(QString::fromLatin1(kDatabaseEntry)) != nullptr);
    std::uint64_t total = 0;
    for (const BackupEntry& entry : contents.entries) {
        total += static_cast<std::uint64_t>(entry.bytes.size());
        if (entry.name.startsWith(QLatin1String(kPicturesPrefix)))
            FUZZ_CHECK(PictureStore::isPlainName(pictureFileName(entry.name)));
    }
    FUZZ_CHECK(total <= sizeLimit);

    const QByteArray rebuilt = buildBackupArchive(contents);
    FUZZ_CHECK(readBackupBytes(rebuilt, sizeLimit) == contents);
    return 0;
}
