// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/average_decimals_setting.h"
#include "data/storage/preferences.h"
#include "features/exams/distribution_chart.h"
#include "features/exams/statistics_panel.h"
#include "testkit/await.h"
#include "testkit/find_child.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/average_format.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// One chart goes through all three sets of counts in turn, so each set must also replace what the
// one before left behind. At a width of 240 the six columns are 40 wide each, and the largest
// count gets the full bar height of 96.
TEST(DistributionChartTest, BarsAndTooltipsFollowTheCounts)
{
    const struct {
        std::array<int, 6> counts;
        // Heights scale with the largest count, not the total: with 5 as the maximum, 2 gives 2 /
        // 5 * 96 = 38.4 and 1 gives 19.2. The tooltips do use the total: 5 of 8 is 62.5 and shows
        // as 63, 1 of 8 is 12.5 and shows as 13, so the shares may add up to more than 100.
        std::array<double, 6> heights;
        QStringList toolTips;
        QString accessibleName;
    } cases[] = {
        {{2, 5, 0, 0, 1, 0}, {38.4, 96, 0, 0, 19.2, 0},
            {"2 (25 %)", "5 (63 %)", "0 (0 %)", "0 (0 %)", "1 (13 %)", "0 (0 %)"},
            QStringLiteral("1: 2, 2: 5, 3: 0, 4: 0, 5: 1, 6: 0")},
        {{0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 0, 96}, {"0 (0 %)", "0 (0 %)", "0 (0 %)", "0 (0 %)", "0 (0 %)", "3 (100 %)"},
            QStringLiteral("1: 0, 2: 0, 3: 0, 4: 0, 5: 0, 6: 3")},
        // Nothing graded: flat bars, counts without shares.
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {"0", "0", "0", "0", "0", "0"},
            QStringLiteral("1: 0, 2: 0, 3: 0, 4: 0, 5: 0, 6: 0")},
    };
    const auto window = testkit::makeWindow();
    auto* chart = new DistributionChart(window.get());
    chart->setGeometry(0, 0, 240, chart->sizeHint().height());
    chart->show();
    for (const auto& c : cases) {
        chart->setCounts(c.counts);
        for (int grade = 1; grade <= 6; ++grade) {
            const QRectF bar = chart->barRect(grade);
            EXPECT_NEAR(bar.height(), c.heights[grade - 1], 1e-9) << grade;
            // Equal columns, the bars centred in them and standing on one line.
            EXPECT_NEAR(bar.center().x(), (grade - 0.5) * 40, 1e-9);
            EXPECT_EQ(bar.width(), 24);
            EXPECT_EQ(bar.bottom(), 116);
            EXPECT_EQ(chart->toolTipFor(grade), c.toolTips[grade - 1]);
        }
        EXPECT_EQ(chart->accessibleName(), c.accessibleName);
    }
    EXPECT_GE(chart->sizeHint().height(), 116 + 12);

    // Hovering over the second column shows its tooltip.
    chart->setCounts({2, 5, 0, 0, 1, 0});
    // x = 60 is the centre of the second column (40 to 80), and y = 100 lies inside its bar, which
    // reaches from 20 to 116. sendEvent() delivers at once, so the tooltip can be read right after
    // it without a wait.
    QHelpEvent hover(QEvent::ToolTip, QPoint(60, 100), chart->mapToGlobal(QPoint(60, 100)));
    QApplication::sendEvent(chart, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("5 (63 %)"));
    QToolTip::hideText();
}

class StatisticsPanelTest : public testing::Test {
protected:
    QString shown(const char* name) const { return child<QLabel>(scope.get(), name)->text(); }
    // Asks whether the label would be visible within the scope, so the answer does not depend on
    // the window around it being on screen.
    bool isShown(const char* name) const { return child<QLabel>(scope.get(), name)->isVisibleTo(scope.get()); }

    // The order of these members matters. They are destroyed from the bottom up: the scope goes
    // before the window that is its parent and before the setting it points to, and the directory
    // with the preferences file goes last.
    TempDir dir;
    AverageDecimalsSetting setting {Preferences::loadFile(dir.file(QStringLiteral("prefs.ini")))};
    std::unique_ptr<QWidget> window = testkit::makeWindow();
    std::unique_ptr<AverageFormatScope> scope = std::make_unique<AverageFormatScope>(&setting, window.get());
};

TEST_F(StatisticsPanelTest, ShowsTheStatisticsInPlaceWithTheConfiguredDecimals)
{
    auto* panel = new StatisticsPanel;
    scope->setContent(panel);
    scope->show();
    // The average is shown as given, not worked out from the counts: 1, 3, 2 would give 13 / 6, or
    // "2,2". With a fresh preferences file the setting starts at one decimal, hence "2,3".
    panel->setStats(ExamStats {2.3456, {1, 3, 2, 0, 0, 0}, 2, 0});
    auto* chart = child<DistributionChart>(panel, "distributionChart");
    auto* average = child<QLabel>(panel, "averageValue");
    EXPECT_EQ(average->text(), QStringLiteral("2,3"));
    EXPECT_EQ(chart->counts(), (std::array<int, 6> {1, 3, 2, 0, 0, 0}));
    EXPECT_EQ(shown("absentLine"), QStringLiteral("2 abwesend"));
    EXPECT_TRUE(isShown("absentLine"));
    EXPECT_FALSE(isShown("notGradedLine"));

    // The new text must be there as soon as set() returns, without a second setStats() and without
    // a wait.
    setting.set(2);
    EXPECT_EQ(average->text(), QStringLiteral("2,35"));

    // Nothing graded: the dash, flat bars; the lines follow their numbers.
    panel->setStats(ExamStats {std::nullopt, {}, 0, 3});
    // The same pointers as before: setStats() has to update the existing widgets, not build new
    // ones.
    EXPECT_EQ(child<QLabel>(panel, "averageValue"), average);
    EXPECT_EQ(child<DistributionChart>(panel, "distributionChart"), chart);
    EXPECT_EQ(average->text(), QStringLiteral("\u2013"));
    for (int grade = 1; grade <= 6; ++grade)
        EXPECT_EQ(chart->barRect(grade).height(), 0);
    EXPECT_FALSE(isShown("absentLine"));
    EXPECT_TRUE(isShown("notGradedLine"));
    EXPECT_EQ(shown("notGradedLine"), QStringLiteral("3 nicht benotet"));
}

TEST_F(StatisticsPanelTest, APanelFilledBeforeItSitsInItsPageFollowsTheScopeOnceShown)
{
    // Two decimals, because the panel falls back to one while it has no scope; with one decimal
    // here both states would read "2,3" and the test would prove nothing.
    setting.set(2);
    scope->show();
    auto* panel = new StatisticsPanel;
    panel->setStats(ExamStats {2.3456, {0, 2, 1, 0, 0, 0}, 0, 0});
    auto* average = child<QLabel>(panel, "averageValue");
    EXPECT_EQ(average->text(), QStringLiteral("2,3")); // no scope above it yet

    scope->setContent(panel);
    // The panel may pick up its new scope only after some events have been handled, so this step
    // waits. Once it is connected, the next change of the setting shows at once.
    EXPECT_TRUE(waitUntil([&] { return average->text() == QStringLiteral("2,35"); }));
    setting.set(1);
    EXPECT_EQ(average->text(), QStringLiteral("2,3"));
}

} // namespace
} // namespace kladdora
