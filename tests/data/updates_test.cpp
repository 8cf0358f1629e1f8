// SPDX-License-Identifier: GPL-3.0-or-later
// The program version, the update feed address, the automatic-check setting
// and the update controller's schedule.

#include "data/storage/preferences.h"
#include "data/updates/app_version.h"
#include "data/updates/auto_update_check_setting.h"
#include "data/updates/update_controller.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using namespace std::chrono_literals;

TEST(AppVersion, ParsesOnlyThreeNumbersWithAnOptionalBuild)
{
    struct Case {
        const char* text;
        std::optional<AppVersion> version;
    };
    // A missing build reads as 0 and spaces around the text are ignored. A bare "+" or a "v"
    // prefix is refused, and so is a number too large for a 32-bit integer, which must not wrap
    // round to some other version.
    const Case cases[] = {
        {"1.4.2+17", AppVersion {1, 4, 2, 17}},
        {"  1.4.2 ", AppVersion {1, 4, 2, 0}},
        {"0.0.10+10", AppVersion {0, 0, 10, 10}},
        {"1.4", std::nullopt},
        {"1.4.2-beta", std::nullopt},
        {"1.4.2+", std::nullopt},
        {"v1.4.2", std::nullopt},
        {"99999999999.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppVersion::tryParse(QString::fromLatin1(c.text)), c.version) << c.text;
}

TEST(AppVersion, OrdersByAllFourPartsAndWritesTwoForms)
{
    const AppVersion a {1, 4, 2, 17};
    // The third part is compared as a number, 2 < 10, where comparing text would put "1.4.10"
    // first. The lower build 1 does not matter, since an earlier part already decides.
    EXPECT_LT(a, (AppVersion {1, 4, 10, 1}));
    EXPECT_LT(a, (AppVersion {1, 4, 2, 18}));
    EXPECT_NE(a, (AppVersion {1, 4, 2, 18}));
    // The short form leaves out the build, so versions that differ only there look the same in it.
    EXPECT_EQ(a.display(), "1.4.2");
    EXPECT_EQ(a.fullText(), "1.4.2+17");
}

TEST(AppVersion, ComesFromTheBuildsMetadataWithFallbacks)
{
    EXPECT_EQ(AppVersion::fromMetadata(QStringLiteral("1.2.3"), QStringLiteral("4")), (AppVersion {1, 2, 3, 4}));
    // An unreadable build costs only the build. An unreadable version, in the next line, discards
    // the build as well and gives the default version.
    EXPECT_EQ(AppVersion::fromMetadata(QStringLiteral("1.2.3"), QStringLiteral("x")), (AppVersion {1, 2, 3, 0}));
    EXPECT_EQ(AppVersion::fromMetadata(QStringLiteral("dev"), QStringLiteral("4")), AppVersion {});
    // Tied to the version the tests are built with, so it has to change along with that.
    EXPECT_EQ(AppVersion::current(), (AppVersion {0, 0, 10, 10}));
}

TEST(UpdateFeed, AddsOneSlashAndTheAppcast)
{
    EXPECT_EQ(updateFeed(QStringLiteral("https://example.org/updates")).toString(),
        "https://example.org/updates/windows/appcast.xml");
    EXPECT_EQ(updateFeed(QStringLiteral("https://example.org/updates/")).toString(),
        "https://example.org/updates/windows/appcast.xml");
    // Empty or unusable text gives an empty address, which callers can test with isEmpty().
    EXPECT_TRUE(updateFeed(QString()).isEmpty());
    EXPECT_TRUE(updateFeed(QStringLiteral("not an address")).isEmpty());
}

TEST(AutoUpdateCheckSetting, IsOnUntilTurnedOffAndRemembersIt)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("settings.ini"));
    {
        // The inner block destroys this object before the file is loaded again, so the value read
        // at the end can only come from the file.
        AutoUpdateCheckSetting setting(Preferences::loadFile(file));
        EXPECT_TRUE(setting.value());
        int changes = 0;
        QObject::connect(&setting, &AutoUpdateCheckSetting::changed, &setting, [&](bool) { ++changes; });
        setting.set(false);
        // Setting the same value again must not emit changed, so the count stays at 1.
        setting.set(false);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_FALSE(AutoUpdateCheckSetting(Preferences::loadFile(file)).value());
}

// Counts the checks by kind. The count goes up before the failure is raised, so a failed check is
// counted too.
class CountingBackend : public UpdateBackend {
public:
    QFuture<void> check(bool interactive) override
    {
        (interactive ? interactiveChecks : backgroundChecks) += 1;
        // Thrown from the call itself, not stored in the returned future, so the controller has to
        // catch it around the call.
        if (fail)
            throw std::runtime_error("feed unreachable");
        return QtFuture::makeReadyFuture();
    }
    int backgroundChecks = 0;
    int interactiveChecks = 0;
    bool fail = false;
};

struct ControllerEnv {
    // Must stay before setting, whose initializer takes the file path from it. Members are
    // destroyed in reverse order, so the directory also goes last.
    TempDir dir;
    AutoUpdateCheckSetting setting {Preferences::loadFile(dir.file(QStringLiteral("settings.ini")))};
    std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
};

TEST(UpdateController, ChecksAfterTheDelayThenPeriodically)
{
    ControllerEnv env;
    // The first duration is the delay before the first check, the second the period after it.
    // Three checks take about 30 + 40 + 40 = 110 ms.
    UpdateController controller(env.backend, env.setting, {30ms, 40ms});
    EXPECT_TRUE(controller.isScheduled());
    ASSERT_TRUE(waitUntil([&] { return env.backend->backgroundChecks >= 3; }));
    EXPECT_EQ(env.backend->interactiveChecks, 0);

    // The manual check asks the framework for its windows; failures stay inside.
    env.backend->fail = true;
    // If the exception came out of check, the test would fail here.
    controller.check(true);
    EXPECT_EQ(env.backend->interactiveChecks, 1);
}

TEST(UpdateController, TogglingRestartsOneTimerAndOffStopsIt)
{
    ControllerEnv env;
    // The long period keeps a second regular check out of the test, so each count beyond 1 must
    // come from a surplus timer.
    UpdateController controller(env.backend, env.setting, {200ms, 24h});
    for (int i = 0; i < 5; ++i) {
        env.setting.set(false);
        EXPECT_FALSE(controller.isScheduled());
        env.setting.set(true);
        EXPECT_TRUE(controller.isScheduled());
    }
    ASSERT_TRUE(waitUntil([&] { return env.backend->backgroundChecks >= 1; }));
    // Waits longer than the 200 ms delay. If the five toggles had left their old timers running,
    // those would have fired by now and raised the count.
    settle(300);
    EXPECT_EQ(env.backend->backgroundChecks, 1); // one timer fired once, the daily one is still waiting

    env.setting.set(false);
    EXPECT_FALSE(controller.isScheduled());
}

TEST(UpdateController, WithoutBackendSchedulesNothing)
{
    ControllerEnv env;
    // The setting is on at first, so only the null backend keeps the timer from starting. Turning
    // the setting off and on must not start it either.
    UpdateController controller(nullptr, env.setting, {1ms, 1ms});
    EXPECT_FALSE(controller.isScheduled());
    controller.check(true); // does nothing, throws nothing
    env.setting.set(false);
    env.setting.set(true);
    EXPECT_FALSE(controller.isScheduled());
}

} // namespace
} // namespace kladdora
