#include "testkit/fixture_data_dir.h"

#include "testkit/class_fixture.h"
#include "testkit/database_files.h"

#include <cstdint>

namespace kladdora {

namespace {

// A few classes of different years and sizes, as a teacher would have them.
void addClasses(Services& services)
{
    const ClassFixtureBuilder builder(services);
    const struct {
        const char* name;
        int year;
        bool full;
    } classes[] = {
        {"5a", 2025, false},
        {"Physik-AG", 2025, false},
        {"7b", 2024, true},
        {"8c", 2024, false},
        {"10a", 2024, false},
        {"6d", 2023, false},
    };
    std::uint32_t seed = 1;
    for (const auto& c : classes) {
        ClassFixtureSize size = c.full ? ClassFixtureSize() : ClassFixtureSize::small();
        size.name = QString::fromUtf8(c.name);
        size.startYear = c.year;
        size.seed = seed++;
        builder.build(size);
    }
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

} // namespace kladdora
