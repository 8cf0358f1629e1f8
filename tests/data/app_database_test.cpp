// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/app_database.h"
#include "data/database/live_query.h"
#include "data/database/partial_rows.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// The table name is pasted into the SQL text because SQLite cannot bind an identifier as a
// parameter, so pass table names written in the test. The query goes through run() as a job and
// await() hands back its number.
std::int64_t count(AppDatabase& db, const char* table)
{
    return await(db.run([sql = std::string("SELECT count(*) FROM ") + table](SqlContext& ctx) {
        auto st = ctx.prepare(sql);
        st.step();
        return st.int64(0);
    }));
}

// Year and date are fixed, so the rows differ by name. The id that insert() returns lets a caller
// attach a subject to the class or delete it later.
std::int64_t addClass(SqlContext& ctx, const QString& name)
{
    return insert(ctx, SchoolClassPatch {{}, name, 2024, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), {}});
}

// Collects every tablesChanged announcement.
struct ChangeLog {
    explicit ChangeLog(AppDatabase& db)
    {
        // guard is the context object of the connection: when the log goes, guard goes with it and
        // Qt drops the connection, so the lambda cannot write through a dead this. guard also
        // makes the struct uncopyable, which keeps the captured pointer right.
        QObject::connect(
            &db, &AppDatabase::tablesChanged, &guard, [this](const QSet<QString>& t) { batches.push_back(t); });
    }
    QObject guard;
    std::vector<QSet<QString>> batches;
};

class AppDatabaseTest : public testing::Test {
protected:
    void SetUp() override { db = await(openDatabaseFile(dir.file("k.sqlite"), std::nullopt)); }
    // Also runs after the test that has closed the database itself, so a repeated close() has to
    // complete as well.
    void TearDown() override { await(db->close()); }
    TempDir dir;
    // Declared after dir and therefore destroyed before it: the directory outlives the object that
    // works in it.
    std::shared_ptr<AppDatabase> db;
};

} // namespace

TEST_F(AppDatabaseTest, NestedSavepointRollsBackOnlyItsOwnWork)
{
    await(db->write([](SqlContext& ctx) {
        addClass(ctx, "kept");
        // The exception is caught inside the outer job. If it left the lambda, the outer write
        // would fail too and "kept" would be lost.
        EXPECT_THROW(ctx.transaction([](SqlContext& inner) {
            addClass(inner, "dropped");
            throw std::runtime_error("inner fails");
        }),
            std::runtime_error);
        EXPECT_EQ(ctx.transactionDepth(), 1);
        addClass(ctx, "also kept");
    }));
    EXPECT_EQ(count(*db, "school_classes"), 2);
}

TEST_F(AppDatabaseTest, ChangesAreAnnouncedAfterCommitOnly)
{
    ChangeLog log(*db);
    // A failed transaction announces nothing and leaves nothing behind.
    EXPECT_THROW(await(db->write([](SqlContext& ctx) {
        addClass(ctx, "x");
        throw std::runtime_error("boom");
    })),
        std::runtime_error);
    // Delivers signals that may still be queued; without this an empty log would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.batches.empty());
    EXPECT_EQ(count(*db, "school_classes"), 0);

    // A commit announces exactly once, with the touched tables.
    const auto classId = await(db->write([](SqlContext& ctx) {
        const auto id = addClass(ctx, "7a");
        insert(ctx, SubjectPatch {{}, id, QStringLiteral("Deutsch"), {}});
        return id;
    }));
    ASSERT_TRUE(waitUntil([&] { return !log.batches.empty(); }));
    ASSERT_EQ(log.batches.size(), 1u);
    // Compares the whole set, so an extra table fails the test as much as a missing one.
    EXPECT_EQ(log.batches[0], (QSet<QString> {"school_classes", "subjects"}));

    // Deleting a parent announces the tables its cascade reaches.
    log.batches.clear();
    await(db->write(
        [&](SqlContext& ctx) { ctx.prepare("DELETE FROM school_classes WHERE id = ?").bind(1, classId).run(); }));
    ASSERT_TRUE(waitUntil([&] { return !log.batches.empty(); }));
    for (const char* t : {"school_classes", "students", "subjects", "tracks", "exams", "grade_entries", "term_grades"})
        EXPECT_TRUE(log.batches[0].contains(t)) << t;
    // The DELETE names school_classes alone. A table outside its cascade must stay out, which
    // rules out an announcement that simply lists every table.
    EXPECT_FALSE(log.batches[0].contains("checkpoints"));
}

TEST_F(AppDatabaseTest, LiveQueryDeliversEveryChangeWithoutOverlappingLoads)
{
    int running = 0;
    int maxRunning = 0;
    std::mutex m;
    std::vector<std::int64_t> delivered;
    LiveQuery<std::int64_t> live(
        db, {"school_classes"},
        [&](SqlContext& ctx) {
            {
                // The lock covers the counter and ends with this block, before the query. Held
                // longer, it would itself keep two loads apart and maxRunning could not reach 2.
                std::lock_guard lock(m);
                maxRunning = std::max(maxRunning, ++running);
            }
            auto st = ctx.prepare("SELECT count(*) FROM school_classes");
            st.step();
            const auto n = st.int64(0);
            std::lock_guard lock(m);
            --running;
            return n;
        },
        [&](const AsyncValue<std::int64_t>& v) {
            if (v.hasData())
                delivered.push_back(v.value());
        });
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered.front(), 0);

    // Several writes in a row: the last delivery shows the final state.
    for (int i = 0; i < 5; ++i)
        db->write([i](SqlContext& ctx) { addClass(ctx, QString::number(i)); });
    // Loads may be merged, so the number of deliveries is left open; what counts is that the last
    // one shows 5.
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty() && delivered.back() == 5; }));
    EXPECT_EQ(maxRunning, 1);

    // Let any reload that is still queued finish: the worker runs jobs in order.
    for (int i = 0; i < 3; ++i)
        await(db->run([](SqlContext&) {}));
    EXPECT_EQ(delivered.back(), 5);

    // A change of an unrelated table does not reload.
    const auto before = delivered.size();
    await(db->write([](SqlContext& ctx) {
        insert(ctx,
            DistributionPresetPatch {{}, QStringLiteral("Streng"), QList<double> {0.95, 0.85, 0.7, 0.55, 0.35}, {}});
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), before);
}

TEST_F(AppDatabaseTest, JobsAfterCloseFailCleanly)
{
    await(db->close());
    EXPECT_TRUE(db->isClosed());
    // The failure has to arrive through the awaited future as an exception, not as a hang or a
    // crash.
    EXPECT_THROW(await(db->run([](SqlContext& ctx) { ctx.exec("SELECT 1"); })), std::runtime_error);
}

TEST(AppDatabaseLifetime, DestroyingTheObjectWaitsUntilEveryQueuedWriteHasCommitted)
{
    // Many small transactions, none of them awaited, then the object goes at
    // once, with or without a close() first: the next object on the file
    // finds every one of them.
    constexpr int writes = 40;
    for (const bool closeFirst : {false, true}) {
        TempDir dir;
        const QString file = dir.file("k.sqlite");
        {
            // The inner block destroys this handle before the file is opened again below.
            auto db = await(openDatabaseFile(file, std::nullopt));
            for (int i = 0; i < writes; ++i)
                db->write([i](SqlContext& ctx) { addClass(ctx, QStringLiteral("K%1").arg(i)); });
            if (closeFirst)
                db->close();
        }
        auto reopened = await(openDatabaseFile(file, std::nullopt));
        EXPECT_EQ(count(*reopened, "school_classes"), writes) << closeFirst;
        await(reopened->close());
    }
}

TEST(AppDatabaseLifetime, CloseFinishesOnlyOnceTheConnectionIsClosed)
{
    // A second close() while the first is still draining the queue answers
    // with the same wait, not at once.
    TempDir dir;
    const QString file = dir.file("k.sqlite");
    auto db = await(openDatabaseFile(file, std::nullopt));
    for (int i = 0; i < 40; ++i)
        db->write([i](SqlContext& ctx) { addClass(ctx, QStringLiteral("K%1").arg(i)); });
    QFuture<void> first = db->close();
    QFuture<void> second = db->close();
    // Waits for the second future alone. If close() answered a repeated call at once, first could
    // still be unfinished in the next line.
    second.waitForFinished();
    EXPECT_TRUE(first.isFinished());
    auto reopened = await(openDatabaseFile(file, std::nullopt));
    EXPECT_EQ(count(*reopened, "school_classes"), 40);
    await(reopened->close());
}
