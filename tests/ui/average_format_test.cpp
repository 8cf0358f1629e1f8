// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/preferences.h"
#include "testkit/temp_dir.h"
#include "ui/shared/average_format.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// --- the setting ------------------------------------------------------------

class AverageDecimalsSettingTest : public testing::Test {
protected:
    // Loads prefs.ini again on each call, so a later store sees what an earlier one has written to
    // the file.
    std::shared_ptr<Preferences> load() { return Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))); }

    TempDir dir;
};

TEST_F(AverageDecimalsSettingTest, NothingStoredReadsOne)
{
    AverageDecimalsSetting setting(load());
    EXPECT_EQ(setting.value(), 1);
}

TEST_F(AverageDecimalsSettingTest, StoredValuesRead)
{
    // Just 1 and 2 are accepted, also as text. Whatever else is stored reads as 1: "2.5" isn't cut
    // down to 2, and 3 isn't lowered to 2.
    const struct {
        QVariant stored;
        int expected;
    } cases[] = {
        {1, 1},
        {2, 2},
        {3, 1},
        {0, 1},
        {-2, 1},
        {QStringLiteral("2"), 2},
        {QStringLiteral("zwei"), 1},
        {QStringLiteral("2.5"), 1},
        {QString(), 1},
    };
    for (const auto& c : cases) {
        // The temporary store is gone at the end of this statement, so the value has to reach the
        // file before the next load() reads it.
        load()->setValue(AverageDecimalsSetting::key, c.stored);
        AverageDecimalsSetting setting(load());
        EXPECT_EQ(setting.value(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(AverageDecimalsSettingTest, ValueIsReadOnFirstUse)
{
    const auto preferences = load();
    // Constructing the setting must not read the store yet; otherwise the 2 written next would be
    // missed and value() would give 1.
    AverageDecimalsSetting setting(preferences);
    preferences->setValue(AverageDecimalsSetting::key, 2); // before the first read
    EXPECT_EQ(setting.value(), 2);
    preferences->setValue(AverageDecimalsSetting::key, 1); // after it: the setting keeps its number
    EXPECT_EQ(setting.value(), 2);
}

TEST_F(AverageDecimalsSettingTest, SetSurvivesANewPreferenceStore)
{
    {
        // The block destroys the setting and releases its store before the file is loaded again,
        // so the 2 can come from the file alone.
        AverageDecimalsSetting setting(load());
        setting.set(2);
        EXPECT_EQ(setting.value(), 2);
    }
    AverageDecimalsSetting reloaded(load());
    EXPECT_EQ(reloaded.value(), 2);
}

TEST_F(AverageDecimalsSettingTest, SetIsCurrentWhenChangedIsEmittedAndStoredAfter)
{
    const auto preferences = load();
    AverageDecimalsSetting setting(preferences);
    // Starts at 0, a number the setting doesn't give, so the later check for 2 also proves that
    // the handler ran.
    int seenValue = 0;
    QVariant seenStored;
    int emissions = 0;
    QObject::connect(&setting, &AverageDecimalsSetting::changed, &setting, [&](int decimals) {
        ++emissions;
        EXPECT_EQ(decimals, 2);
        seenValue = setting.value();
        seenStored = preferences->value(AverageDecimalsSetting::key);
    });
    // The order under test: the setting takes the new number, emits changed, then writes to the
    // store. Handlers may rely on value() but not on the stored preference.
    setting.set(2);
    EXPECT_EQ(emissions, 1);
    EXPECT_EQ(seenValue, 2);
    EXPECT_FALSE(seenStored.isValid()); // not yet stored while watchers rebuild
    EXPECT_EQ(preferences->getInt(AverageDecimalsSetting::key, 0), 2);
}

TEST_F(AverageDecimalsSettingTest, SetToTheSameNumberEmitsNothingButStores)
{
    const auto preferences = load();
    // The stored 3 already counts as 1, so set(1) changes nothing for watchers. It must still
    // write, replacing the 3 in the store.
    preferences->setValue(AverageDecimalsSetting::key, 3); // reads as 1
    AverageDecimalsSetting setting(preferences);
    QSignalSpy spy(&setting, &AverageDecimalsSetting::changed);
    setting.set(1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(preferences->getInt(AverageDecimalsSetting::key, 0), 1);
}

TEST_F(AverageDecimalsSettingTest, OtherNumbersAreSetAsOne)
{
    const auto preferences = load();
    AverageDecimalsSetting setting(preferences);
    // Moves away from the default first; otherwise the 1 expected after set(5) could simply be the
    // starting number. The store gets the corrected 1 as well, not 5.
    setting.set(2);
    setting.set(5);
    EXPECT_EQ(setting.value(), 1);
    EXPECT_EQ(preferences->getInt(AverageDecimalsSetting::key, 0), 1);
}

// --- the scope ----------------------------------------------------------------

// A widget that shows an average; it rebuilds its text from the scope's number.
class AverageLabel : public QLabel {
public:
    // The text stays empty until build() is called, because the number of decimals depends on the
    // scope above the label, which may be attached later.
    AverageLabel(double average, QWidget* parent)
        : QLabel(parent)
        , average_(average)
    {
    }

    // Builds the text; a watching label asks to be told of changes.
    void build(bool watching)
    {
        // watch() registers the callback and returns the current number in one call. The callback
        // ignores its argument and builds again, which asks anew, so later changes reach the label
        // too.
        const int decimals = watching ? AverageFormatScope::watch(this,
                                 [this](int) {
                                     ++rebuilds;
                                     build(true);
                                 })
                                      : AverageFormatScope::decimalsFor(this);
        setText(formatAverage(average_, decimals));
    }

    // Counts calls from the scope; the first, direct build() isn't included.
    int rebuilds = 0;

private:
    double average_;
};

// Takes load() and the directory from the setting's fixture. The base's directory is destroyed
// after the members here, so the file outlives the setting and the scope.
class AverageFormatScopeTest : public AverageDecimalsSettingTest {
protected:
    AverageFormatScopeTest()
        : setting(load())
        , scope(&setting)
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* inner = new QWidget(page);
        layout->addWidget(inner);
        // Nested one level deeper than `notAsking`, so the lookup has to climb past several plain
        // parents to reach the scope.
        watching = new AverageLabel(2.0, inner);
        notAsking = new AverageLabel(2.0, page);
        // Must come before the builds: the scope is found through the parent chain, and without it
        // above them the labels would fall back to 1 and watch nothing.
        scope.setContent(page);
        watching->build(true);
        notAsking->build(false);
    }

    // Declared before `scope`, which points to it: the setting is built first and destroyed last.
    AverageDecimalsSetting setting;
    AverageFormatScope scope;
    AverageLabel* watching = nullptr;
    AverageLabel* notAsking = nullptr;
};

TEST_F(AverageFormatScopeTest, HandsTheSettingsNumberDown)
{
    EXPECT_EQ(scope.decimals(), 1);
    EXPECT_EQ(AverageFormatScope::of(watching), &scope);
    EXPECT_EQ(AverageFormatScope::decimalsFor(watching), 1);
    EXPECT_EQ(watching->text(), QStringLiteral("2,0"));
    // The number is written with a decimal comma, and 2.345 is cut to one decimal as 2,3. A
    // missing average shows as an en dash.
    EXPECT_EQ(formatAverage(notAsking, 2.345), QStringLiteral("2,3"));
    EXPECT_EQ(formatAverage(notAsking, std::nullopt), QStringLiteral("\u2013"));
}

TEST_F(AverageFormatScopeTest, OnlyTheWidgetThatAskedIsToldOnce)
{
    QSignalSpy spy(&scope, &AverageFormatScope::decimalsChanged);
    setting.set(2);
    EXPECT_EQ(watching->rebuilds, 1); // rebuilt once, though it asked again while rebuilding
    EXPECT_EQ(watching->text(), QStringLiteral("2,00"));
    EXPECT_EQ(notAsking->rebuilds, 0);
    EXPECT_EQ(notAsking->text(), QStringLiteral("2,0")); // not rebuilt
    EXPECT_EQ(AverageFormatScope::decimalsFor(notAsking), 2); // but reads the new number
    EXPECT_EQ(formatAverage(notAsking, 2.0), QStringLiteral("2,00"));
    // The scope's own signal fires once for the change, however many widgets sit below it.
    EXPECT_EQ(spy.count(), 1);

    setting.set(2); // no change, nobody is told
    EXPECT_EQ(watching->rebuilds, 1);

    setting.set(1);
    EXPECT_EQ(watching->rebuilds, 2);
    EXPECT_EQ(watching->text(), QStringLiteral("2,0"));
}

TEST_F(AverageFormatScopeTest, DestroyedAskerIsNotTold)
{
    // Deleting the label also takes it out of its parent, so the fixture won't free it twice. The
    // pointer dangles from here on and must not be used.
    delete watching;
    setting.set(2); // must not call into the deleted widget
    EXPECT_EQ(AverageFormatScope::decimalsFor(notAsking), 2);
}

TEST_F(AverageFormatScopeTest, NewScopeStartsWithTheCurrentNumber)
{
    setting.set(2);
    // Created after the change, so it gets no signal for it and has to take the number from the
    // setting.
    AverageFormatScope second(&setting);
    EXPECT_EQ(second.decimals(), 2);
}

TEST(AverageFormatScopeLookup, NoScopeAboveGivesOne)
{
    QWidget parent;
    auto* child = new AverageLabel(1.25, &parent);
    EXPECT_EQ(AverageFormatScope::of(child), nullptr);
    EXPECT_EQ(AverageFormatScope::decimalsFor(child), 1);
    EXPECT_EQ(AverageFormatScope::decimalsFor(nullptr), 1);
    // Asking to watch without a scope is allowed and gives the default of 1. Since 1.25 is an
    // exact tie in binary, "1,3" shows that halves round up; rounding to even would give 1,2.
    child->build(true);
    EXPECT_EQ(child->text(), QStringLiteral("1,3"));
}

TEST(AverageFormatScopeLookup, NearestScopeWins)
{
    TempDir dir;
    // Separate files keep the settings independent: `one` stays at 1 while `two` goes to 2, so the
    // number tells which scope answered.
    AverageDecimalsSetting one(Preferences::loadFile(dir.file(QStringLiteral("one.ini"))));
    AverageDecimalsSetting two(Preferences::loadFile(dir.file(QStringLiteral("two.ini"))));
    two.set(2);
    AverageFormatScope outer(&one);
    auto* inner = new AverageFormatScope(&two);
    outer.setContent(inner);
    auto* label = new AverageLabel(1.0, inner);
    EXPECT_EQ(AverageFormatScope::of(label), inner);
    EXPECT_EQ(AverageFormatScope::decimalsFor(label), 2);
    // A scope asked about itself answers with its own 2, not with the 1 of the scope around it.
    EXPECT_EQ(AverageFormatScope::decimalsFor(inner), 2);
}

} // namespace
} // namespace kladdora
