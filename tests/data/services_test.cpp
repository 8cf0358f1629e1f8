// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/services.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Checks that the clock handed to Services supplies the creation time of the checkpoints written
// through its repositories, read back here straight from the database.
QList<CheckpointInfo> checkpointsOf(AppDatabase& db, std::int64_t classId)
{
    return await(db.run([classId](SqlContext& ctx) { return CheckpointService::readForClass(ctx, classId); }));
}

TEST(Services, EveryCheckpointIsStampedByTheGivenClock)
{
    TempDir dir;
    const auto db = await(openDatabaseFile(dir.file(QStringLiteral("k.sqlite")), std::nullopt));
    // A fixed instant: a stamp taken from the system clock would not equal it.
    const QDateTime instant(QDate(2024, 11, 5), QTime(10, 30));
    std::int64_t classId = 0;
    {
        // The block ends these services before the next ones are built; the class row stays in db.
        Services first(db, [instant] { return instant; });
        classId = await(first.classRepository->create(QStringLiteral("7b"), 2024));
    }
    // New services: a new class writer, for which the class is not covered yet.
    Services services(db, [instant] { return instant; });
    await(services.studentRepository->create(
        classId, StudentFields {QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("seed"), {}}));
    await(services.checkpointRepository->createManual(classId, QStringLiteral("Stand")));
    await(services.classRepository->remove(classId));

    // Read after the class was removed, so its checkpoints have to outlive it. Without the count,
    // an empty list would pass the loop unchecked.
    const auto infos = checkpointsOf(*db, classId);
    ASSERT_EQ(infos.size(), 3);
    for (const CheckpointInfo& info : infos)
        EXPECT_EQ(info.createdAt, instant) << qPrintable(info.kindName);
    await(db->close());
}

} // namespace
