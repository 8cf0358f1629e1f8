// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/data_providers.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Drives DataProviders on top of a real DatabaseSession in a temporary directory, to show when its
// live values deliver and when its services are replaced. The fixture opens the session and waits
// until services exist. The tests then write through repositories and let waitUntil poll until the
// live values have caught up, since deliveries arrive asynchronously. Live values are compared by
// pointer, because callers with the same key have to share one instance. The locked case stands
// outside the fixture, whose set-up could not succeed without services.
class ProvidersTest : public testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<DatabaseSession>(AppPaths {dir.path()});
        providers = std::make_unique<DataProviders>(session.get());
        session->start();
        // start() does not hand back a ready database, so the wait is what makes services() usable
        // in the test bodies. If it times out, the fatal failure makes GoogleTest skip the body,
        // but TearDown still runs.
        ASSERT_TRUE(waitUntil([&] { return providers->hasServices(); }));
    }
    void TearDown() override
    {
        // The providers were given a plain pointer to the session, so they go first. Awaiting
        // close() then finishes the file work before the directory is removed.
        providers.reset();
        await(session->close());
    }

    // Fetches the services anew on each call, so after a data replacement the count comes from the
    // new database and not from the one that was closed.
    std::int64_t sessionStartCheckpoints()
    {
        return await(providers->services().database->run([](SqlContext& ctx) {
            auto st = ctx.prepare("SELECT count(*) FROM checkpoints WHERE kind = 'sessionStart'");
            st.step();
            return st.int64(0);
        }));
    }

    // Declared first and so destroyed last: the directory outlives the session and the providers
    // that use files in it.
    TempDir dir;
    std::unique_ptr<DatabaseSession> session;
    std::unique_ptr<DataProviders> providers;
};

// Counts the data deliveries of a live value.
template <typename T> struct Watcher {
    explicit Watcher(LiveValue<T>* v)
        : value(v)
    {
        // The guard is the context object of the connection, so destroying the watcher also
        // disconnects the lambda that captures it. Changes that leave the value without data, such
        // as loading or an error, are not counted.
        QObject::connect(v, &LiveValueBase::changed, &guard, [this] {
            if (value->value().hasData())
                ++deliveries;
        });
    }
    LiveValue<T>* value;
    QObject guard;
    int deliveries = 0;
};

} // namespace

TEST_F(ProvidersTest, AWriteMakesEveryWatcherDeliverOnce)
{
    auto* classes = providers->classes();
    EXPECT_EQ(providers->classes(), classes); // one shared instance
    // The first load has to be over before the watcher is attached, or its delivery would be
    // counted along with that of the write.
    ASSERT_TRUE(waitUntil([&] { return classes->value().hasData(); }));
    EXPECT_TRUE(classes->value().value().isEmpty());

    Watcher<QList<SchoolClass>> a(classes);
    const auto classId = await(providers->services().classRepository->create("7b", 2024));
    ASSERT_TRUE(waitUntil([&] { return a.deliveries == 1; }));
    // Let anything still queued arrive before counting.
    await(providers->services().database->run([](SqlContext&) {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.deliveries, 1);
    ASSERT_EQ(classes->value().value().size(), 1);
    EXPECT_EQ(classes->value().value().front().name, "7b");

    // Family values: one instance per class id, shared by every watcher.
    auto* students = providers->students(classId);
    EXPECT_EQ(providers->students(classId), students);
    // No class has this id, yet the provider still answers with an instance of its own for it.
    EXPECT_NE(providers->students(classId + 1), students);
    ASSERT_TRUE(waitUntil([&] { return students->value().hasData(); }));
    Watcher<QList<Student>> s(students);
    await(providers->services().studentRepository->create(classId, StudentFields {"Anna", "Meier", "", std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return s.deliveries == 1; }));
    EXPECT_EQ(students->value().value().size(), 1);
}

TEST_F(ProvidersTest, PasswordChangeKeepsServicesDataReplacementRebuildsThem)
{
    const auto classId = await(providers->services().classRepository->create("5a", 2024));
    await(providers->services().studentRepository->create(classId, StudentFields {"Ben", "Wolf", "", std::nullopt}));
    // A class created in this session has nothing older worth keeping.
    EXPECT_EQ(sessionStartCheckpoints(), 0);

    // Taken by value, so it still names the old writer after the services have been replaced and
    // can be compared with the new one.
    const auto writer = providers->services().classWriter;
    int rebuilt = 0;
    // Declared after the counter and so destroyed before it, which cuts the connection before the
    // captured reference dangles.
    QObject guard;
    QObject::connect(providers.get(), &DataProviders::servicesChanged, &guard, [&] { ++rebuilt; });

    await(session->changePassword(QString("pw")));
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(providers->services().classWriter, writer);
    await(session->changePassword(std::nullopt));

    // A backup-style replacement (here: the same file put back) gives a new
    // database object, new services, and a new session-start checkpoint on
    // the next write.
    auto* classes = providers->classes();
    await(session->replaceData([](const AppPaths& paths) {
        // The callback leaves the file as it is. It throws only if the file is missing, so the
        // class and student written above are still there after reopening.
        QFile f(paths.databaseFile());
        if (!f.exists())
            throw std::runtime_error("missing");
    }));
    // The count is only bounded from below: the test does not fix how often the signal comes
    // during a replacement, only that services are back afterwards.
    ASSERT_TRUE(waitUntil([&] { return rebuilt >= 1 && providers->hasServices(); }));
    EXPECT_NE(providers->services().classWriter, writer);
    // This pointer was fetched before the replacement, so the same live value has to reload from
    // the new database and find the one class "5a".
    ASSERT_TRUE(waitUntil([&] { return classes->value().hasData() && classes->value().value().size() == 1; }));
    await(providers->services().studentRepository->create(classId, StudentFields {"Lea", "Schulz", "", std::nullopt}));
    EXPECT_EQ(sessionStartCheckpoints(), 1);
}

TEST(Providers, NothingIsOpenWhileLocked)
{
    TempDir dir;
    {
        // The inner scope closes the file, and so flushes it, before the session looks at it. 64
        // bytes of 'x' do not start with the SQLite header, so the file cannot be opened as a
        // plain database.
        QFile f(dir.file("kladdora.sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'x'));
    }
    DatabaseSession session(AppPaths {dir.path()});
    DataProviders providers(&session);
    session.start();
    // Services never appear here, so the end of loading is the condition to wait for.
    ASSERT_TRUE(waitUntil([&] { return !session.state().isLoading(); }));
    EXPECT_FALSE(providers.hasServices());
    EXPECT_THROW(providers.services(), StateError);
    auto* classes = providers.classes();
    // Checked without waiting: with no database open, the error is there as soon as the live value
    // is handed out.
    ASSERT_TRUE(classes->value().hasError());
    EXPECT_EQ(classes->value().errorMessage(), "Database is not open");
}

TEST_F(ProvidersTest, GradebookFollowsGradesAndIsSharedPerClass)
{
    const auto& s = providers->services();
    const auto classId = await(s.classRepository->create("8c", 2024));
    const auto studentId
        = await(s.studentRepository->create(classId, StudentFields {"Mia", "Wagner", "", std::nullopt}));
    const auto subjectId = await(s.subjectRepository->createSubject(classId, "Englisch"));
    const auto trackId = await(s.subjectRepository->createTrack(subjectId, "Schriftlich", 2.0));
    const auto examId = await(s.examRepository->create(trackId, QDateTime(QDate(2024, 10, 1), QTime(0, 0)), "KA 1"));

    auto* gradebook = providers->gradebook(classId);
    EXPECT_EQ(providers->gradebook(classId), gradebook);
    // Having data is not enough, because a null pointer is also a valid value, as the missing
    // class below shows.
    ASSERT_TRUE(waitUntil([&] { return gradebook->value().hasData() && gradebook->value().value(); }));
    EXPECT_EQ(gradebook->value().value()->entry(examId, studentId), nullptr);

    Watcher<GradebookPtr> watcher(gradebook);
    await(s.examRepository->setGrade(examId, studentId, Grade(2, Tendency::minus)));
    // Waits for the entry itself and not for a number of deliveries, so a delivery without the new
    // grade does not end the wait too early.
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = gradebook->value();
        return v.hasData() && v.value() && v.value()->entry(examId, studentId);
    }));
    const GradeEntry* entry = gradebook->value().value()->entry(examId, studentId);
    EXPECT_EQ(entry->grade, std::optional<std::int64_t>(2));
    // A minus is stored as tendency 1, next to the unchanged grade 2.
    EXPECT_EQ(entry->tendency, 1);

    // A class that does not exist has no gradebook.
    auto* missing = providers->gradebook(classId + 100);
    ASSERT_TRUE(waitUntil([&] { return missing->value().hasData(); }));
    EXPECT_EQ(missing->value().value(), nullptr);

    // Presets are there from the start.
    auto* presets = providers->presets();
    ASSERT_TRUE(waitUntil([&] { return presets->value().hasData(); }));
    ASSERT_EQ(presets->value().value().size(), 1);
    EXPECT_EQ(presets->value().value().front().name, "Standard");
}
