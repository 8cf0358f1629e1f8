// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"
#include "data/repositories/preset_repository.h"
#include "testkit/class_data_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace kladdora;
using namespace kladdora::testkit;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Runs the preset repository against a real database file and checks names, bounds, order and the
// default mark after each operation. The fixture opens a new file per test, and its helpers read
// the stored rows back, so expectations rest on what was written and not on return values alone.
// Tests of refused calls dump the tables before and after to show that nothing changed. Most calls
// are asynchronous and go through await; the last test uses the static forms that run inside a
// caller's transaction.
const QList<double> standard {0.92, 0.81, 0.67, 0.5, 0.3};
const QList<double> strict {0.95, 0.9, 0.85, 0.8, 0.75};

class PresetRepositoryTest : public testing::Test {
protected:
    PresetRepositoryTest()
        : db(await(openDatabaseFile(dir.file("k.sqlite"), std::nullopt)))
        , presets(db)
    {
    }
    ~PresetRepositoryTest() override
    {
        // Runs while all members still exist. The database is closed first and pending events are
        // then processed, so both are done before the directory holding the file is destroyed.
        await(db->close());
        QCoreApplication::processEvents();
    }

    QList<DistributionPreset> all()
    {
        return await(db->run([](SqlContext& ctx) { return PresetRepository::readAll(ctx); }));
    }

    // "name*" for the default, in list order.
    std::vector<std::string> marks()
    {
        // One vector checks names, list order and the mark together. toStdString yields UTF-8,
        // which is what the comparison with "ä" relies on.
        std::vector<std::string> out;
        for (const auto& p : all())
            out.push_back(p.name.toStdString() + (p.isDefault ? "*" : ""));
        return out;
    }

    std::int64_t idOf(const QString& name)
    {
        for (const auto& p : all())
            if (p.name == name)
                return p.id;
        // ADD_FAILURE does not stop the test, so the caller goes on with -1 as the id.
        ADD_FAILURE() << "no preset " << name.toStdString();
        return -1;
    }

    // Declaration order matters: the constructor takes the file path from dir to open db, then
    // passes db to presets. Destruction runs in reverse, so dir goes last.
    TempDir dir;
    std::shared_ptr<AppDatabase> db;
    PresetRepository presets;
};

} // namespace

TEST_F(PresetRepositoryTest, AFreshDatabaseListsStandardAsTheDefault)
{
    const auto list = all();
    // Fatal on purpose, because the lines below index list[0].
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, "Standard");
    EXPECT_EQ(list[0].bounds, standard);
    EXPECT_TRUE(list[0].isDefault);
    const auto fallback = await(presets.defaultPreset());
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(*fallback, list[0]);
}

TEST_F(PresetRepositoryTest, CreateAddsANonDefaultPresetAndSetDefaultMovesTheOneMark)
{
    const auto id = await(presets.create(QStringLiteral("Streng"), strict));
    EXPECT_THAT(marks(), ElementsAre("Standard*", "Streng"));
    EXPECT_EQ(all()[1].bounds, strict); // stored unchanged
    EXPECT_EQ(all()[1].id, id);

    await(presets.setDefault(id));
    EXPECT_THAT(marks(), ElementsAre("Standard", "Streng*"));
    EXPECT_EQ(await(presets.defaultPreset())->id, id);

    // Setting the default that already is the default changes nothing.
    await(presets.setDefault(id));
    EXPECT_THAT(marks(), ElementsAre("Standard", "Streng*"));
}

TEST_F(PresetRepositoryTest, CreateMarksTheNewPresetWhenNoPresetIsTheDefault)
{
    // A file whose presets lost their mark, and one whose table is empty.
    exec(*db, "UPDATE distribution_presets SET is_default = 0");
    EXPECT_FALSE(await(presets.defaultPreset()).has_value());
    await(presets.create(QStringLiteral("Neu"), strict));
    // "Neu" takes the mark and sorts before "Standard", which stays unmarked.
    EXPECT_THAT(marks(), ElementsAre("Neu*", "Standard"));

    exec(*db, "DELETE FROM distribution_presets");
    await(presets.create(QStringLiteral("Erster"), standard));
    EXPECT_THAT(marks(), ElementsAre("Erster*"));
}

TEST_F(PresetRepositoryTest, ListIsOrderedByNameCaseSensitively)
{
    for (const char* name : {"b", "A", "a", "Z", "ä"})
        await(presets.create(QString::fromUtf8(name), standard));
    // Order follows character codes, not a dictionary: A (65), S (83), Z (90), a (97), b (98),
    // then ä (228). A locale-aware sort would put "a" next to "A".
    EXPECT_THAT(marks(), ElementsAre("A", "Standard*", "Z", "a", "b", "ä"));
}

TEST_F(PresetRepositoryTest, UpdateChangesNameAndBoundsButNotTheMark)
{
    const auto standardId = idOf(QStringLiteral("Standard"));
    const auto other = await(presets.create(QStringLiteral("Alt"), standard));
    await(presets.update(standardId, QStringLiteral("Mein Schlüssel"), strict));
    await(presets.update(other, QStringLiteral("Alt 2"), standard));
    // Both presets are renamed, and the list is sorted by the new names: index 0 is "Alt 2" and
    // index 1 is "Mein Schlüssel".
    const auto list = all();
    EXPECT_THAT(marks(), ElementsAre("Alt 2", "Mein Schlüssel*"));
    EXPECT_EQ(list[1].bounds, strict);
    EXPECT_EQ(list[0].bounds, standard);
}

TEST_F(PresetRepositoryTest, DeletingTheDefaultMarksTheFirstOtherPresetInTableOrder)
{
    // Table order (creation), not name order: "Zeta" was created before "Alpha".
    const auto zeta = await(presets.create(QStringLiteral("Zeta"), strict));
    await(presets.create(QStringLiteral("Alpha"), strict));
    await(presets.remove(idOf(QStringLiteral("Standard"))));
    EXPECT_THAT(marks(), ElementsAre("Alpha", "Zeta*"));
    EXPECT_EQ(await(presets.defaultPreset())->id, zeta);
}

TEST_F(PresetRepositoryTest, DeletingTheDefaultWithOneOtherPresetLeftMarksThatOne)
{
    await(presets.create(QStringLiteral("Streng"), strict));
    await(presets.remove(idOf(QStringLiteral("Standard"))));
    EXPECT_THAT(marks(), ElementsAre("Streng*"));
}

TEST_F(PresetRepositoryTest, DeletingAnotherPresetKeepsTheMark)
{
    const auto id = await(presets.create(QStringLiteral("Streng"), strict));
    await(presets.remove(id));
    EXPECT_THAT(marks(), ElementsAre("Standard*"));
}

TEST_F(PresetRepositoryTest, TheLastPresetCannotBeDeleted)
{
    const auto id = idOf(QStringLiteral("Standard"));
    const auto before = dumpTables(*db);
    try {
        await(presets.remove(id));
        // FAIL returns from the test when remove does not throw. The explicit catch checks the
        // exception type as well as the text.
        FAIL() << "deleting the last preset succeeded";
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "The last preset cannot be deleted");
    }
    EXPECT_EQ(dumpTables(*db), before);

    // Also when it became the last one through deletions.
    const auto other = await(presets.create(QStringLiteral("Streng"), strict));
    // Standard is the default here, so removing it hands the mark to "Streng", which then is the
    // only preset and must be kept.
    await(presets.remove(id));
    EXPECT_EQ(failureOf(presets.remove(other)), "The last preset cannot be deleted");
    EXPECT_THAT(marks(), ElementsAre("Streng*"));
}

TEST_F(PresetRepositoryTest, MissingPresetsFailAndChangeNothing)
{
    // With two presets stored, the rule about the last preset cannot apply, so remove(99) has to
    // fail because of the id.
    await(presets.create(QStringLiteral("Streng"), strict));
    const auto before = dumpTables(*db);
    EXPECT_EQ(failureOf(presets.update(99, QStringLiteral("x"), strict)), "No preset with id 99");
    // Without the check the mark would be cleared from every preset.
    EXPECT_EQ(failureOf(presets.setDefault(99)), "No preset with id 99");
    EXPECT_EQ(failureOf(presets.remove(99)), "No preset with id 99");
    EXPECT_EQ(dumpTables(*db), before);
    EXPECT_THROW(await(presets.setDefault(99)), StateError);
}

TEST_F(PresetRepositoryTest, InvalidBoundsAreRejectedBeforeAnythingIsWritten)
{
    const auto id = idOf(QStringLiteral("Standard"));
    const auto before = dumpTables(*db);
    // Bounds must number exactly five, lie above 0 and at most 1, and fall strictly. The rows give
    // 4 and 6 values, then 1.01 and 0.0 at the edges of the range, then an equal pair (0.9, 0.9)
    // and a rising list.
    const struct {
        QList<double> bounds;
        const char* message;
    } cases[] = {
        {{0.9, 0.8, 0.7, 0.6}, "Invalid distribution: boundsLength"},
        {{0.9, 0.8, 0.7, 0.6, 0.5, 0.4}, "Invalid distribution: boundsLength"},
        {{1.01, 0.8, 0.7, 0.6, 0.5}, "Invalid distribution: boundsRange"},
        {{0.9, 0.8, 0.7, 0.6, 0.0}, "Invalid distribution: boundsRange"},
        {{0.9, 0.9, 0.7, 0.6, 0.5}, "Invalid distribution: boundsOrder"},
        {{0.5, 0.6, 0.7, 0.8, 0.9}, "Invalid distribution: boundsOrder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(presets.create(QStringLiteral("x"), c.bounds)), c.message);
        EXPECT_EQ(failureOf(presets.update(id, QStringLiteral("x"), c.bounds)), c.message);
    }
    // One comparison covers all twelve rejected calls, six creates and six updates.
    EXPECT_EQ(dumpTables(*db), before);
    // A first bound of exactly 1 is allowed.
    await(presets.create(QStringLiteral("Voll"), {1.0, 0.8, 0.6, 0.4, 0.2}));
    EXPECT_EQ(all().size(), 2);
}

TEST_F(PresetRepositoryTest, AFailureWhileMovingTheMarkLeavesThePresetsAsTheyWere)
{
    const auto other = await(presets.create(QStringLiteral("Streng"), strict));
    const auto before = dumpTables(*db);
    // The condition matches only updates that leave a row marked. Deleting a row or clearing the
    // old mark passes, so such a step may already have run when the fault strikes and must then be
    // undone.
    injectFault(*db, "BEFORE UPDATE ON distribution_presets WHEN NEW.is_default = 1");
    EXPECT_THAT(failureOf(presets.remove(idOf(QStringLiteral("Standard")))), HasSubstr("injected fault"));
    EXPECT_THAT(failureOf(presets.setDefault(other)), HasSubstr("injected fault"));
    clearFault(*db);
    EXPECT_EQ(dumpTables(*db), before);
    EXPECT_THAT(marks(), ElementsAre("Standard*", "Streng"));
}

TEST_F(PresetRepositoryTest, WatchAllDeliversTheListAgainAfterEveryChange)
{
    // Declared before watch because the callback holds a reference to it; locals are destroyed in
    // reverse order, so the list outlives the watch.
    std::vector<std::vector<std::string>> seen;
    auto watch = presets.watchAll([&](const AsyncValue<QList<DistributionPreset>>& value) {
        // Values without data are skipped, so seen holds delivered lists only.
        if (!value.hasData())
            return;
        std::vector<std::string> names;
        for (const auto& p : value.value())
            names.push_back(p.name.toStdString() + (p.isDefault ? "*" : ""));
        seen.push_back(names);
    });
    // Must be fatal: seen.back() on an empty vector is undefined.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_THAT(seen.back(), ElementsAre("Standard*"));

    const auto id = await(presets.create(QStringLiteral("Streng"), strict));
    // Waits for the content of the latest list, not for a number of deliveries, so repeated
    // deliveries do no harm.
    ASSERT_TRUE(waitUntil([&] { return seen.back().size() == 2; }));
    EXPECT_THAT(seen.back(), ElementsAre("Standard*", "Streng"));

    await(presets.setDefault(id));
    // The size stays at 2 when the mark moves, so the wait has to compare the names with their
    // marks.
    ASSERT_TRUE(waitUntil([&] { return seen.back() == std::vector<std::string> {"Standard", "Streng*"}; }));

    // "Streng" is the default at this point, so the removal also returns the mark to "Standard".
    await(presets.remove(id));
    ASSERT_TRUE(waitUntil([&] { return seen.back().size() == 1; }));
    EXPECT_THAT(seen.back(), ElementsAre("Standard*"));
}

TEST_F(PresetRepositoryTest, ContextFormsJoinTheCallersTransaction)
{
    // A failure later in the caller's transaction rolls the preset writes back.
    const auto before = dumpTables(*db);
    // The static forms take the caller's context and return directly, without await, so all three
    // steps run in order within this one write.
    EXPECT_EQ(failureOf(db->write([](SqlContext& ctx) {
        const auto id = PresetRepository::create(ctx, QStringLiteral("Streng"), strict);
        PresetRepository::setDefault(ctx, id);
        PresetRepository::remove(ctx, id);
        throw StateError("caller failed");
    })),
        "caller failed");
    EXPECT_EQ(dumpTables(*db), before);
}
