// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/fixture_data_dir.h"

#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"

#include <QDateTime>
#include <QHash>

#include <cstdint>

namespace kladdora::testkit {

namespace {

// A few classes of different years and sizes, as a teacher would have them,
// with checkpoints taken over the past weeks and one class deleted.
void addClasses(Services& services)
{
    const ClassFixtureBuilder builder(services);
    const struct {
        const char* name;
        int year;
        bool full;
        int checkpoints;
    } classes[] = {
        {"5a", 2025, false, 2},
        {"Physik-AG", 2025, false, 2},
        {"7b", 2024, true, 6},
        {"8c", 2024, false, 2},
        {"10a", 2024, false, 2},
        {"6d", 2023, false, 2},
        {"9c", 2023, false, 1},
    };
    std::uint32_t seed = 1;
    QHash<QString, std::int64_t> ids;
    for (const auto& c : classes) {
        ClassFixtureSize size = c.full ? ClassFixtureSize() : ClassFixtureSize::small();
        size.name = QString::fromUtf8(c.name);
        size.startYear = c.year;
        size.seed = seed++;
        size.checkpoints = c.checkpoints;
        ids.insert(size.name, builder.build(size).classId);
    }
    await(services.checkpointRepository->createManual(
        ids.value(QStringLiteral("7b")), QStringLiteral("Vor der Notenkonferenz")));
    await(services.classRepository->remove(ids.value(QStringLiteral("9c"))));
    // Everything above happened within a second; spread the checkpoints over
    // the past weeks, the newest two hours ago, so their times read like real
    // use.
    const std::int64_t newest = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
    await(services.database->write([newest](SqlContext& ctx) {
        Statement st = ctx.prepare("UPDATE checkpoints SET created_at = ?1 - ((SELECT max(id) FROM checkpoints) - id)"
                                   " * 26 * 3600 - ((id * 37) % 60) * 60");
        st.bind(1, newest);
        st.run();
    }));
}

} // namespace

FixtureDataDir::FixtureDataDir(const FixtureDataOptions& options)
{
    const QString file = paths().databaseFile();
    const DatabaseFill fill = options.classes ? DatabaseFill(addClasses) : DatabaseFill();
    if (options.password)
        makeEncryptedDatabase(file, *options.password, fill);
    else
        makePlainDatabase(file, fill);
}

} // namespace kladdora::testkit
