// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/statistics_panel.h"

#include "features/exams/distribution_chart.h"
#include "l10n/app_localizations.h"
#include "ui/shared/average_format.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Shows an exam's average, its grade distribution and the numbers of absent and ungraded students.
// setStats() keeps the figures in stats_ and passes them to the chart and the labels. The average
// is handled apart in showAverage(), because its format depends on the scope the panel sits below,
// which may not be there yet when the figures arrive. It is therefore worked out with each
// setStats() and again when the panel is shown.
QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    theme::setTextStyle(label, theme::TextStyle::smallMuted);
    return label;
}

} // namespace

// The labels and the chart are made without a parent; the layout belongs to the panel and makes
// them its children as they are added.
StatisticsPanel::StatisticsPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statisticsPanel"));
    theme::makeCard(this);

    auto* title = new QLabel(QStringLiteral("Statistik"));
    theme::setTextStyle(title, theme::TextStyle::title);

    auto* averageCaption = caption(QStringLiteral("Durchschnitt"));
    average_ = new QLabel;
    average_->setObjectName(QStringLiteral("averageValue"));
    theme::setTextStyle(average_, theme::TextStyle::title);
    averageCaption->setBuddy(average_);

    auto* chartCaption = caption(QStringLiteral("Notenverteilung"));
    chart_ = new DistributionChart;
    chart_->setAccessibleDescription(QStringLiteral("Notenverteilung"));

    absent_ = caption(QString());
    absent_->setObjectName(QStringLiteral("absentLine"));
    notGraded_ = caption(QString());
    notGraded_->setObjectName(QStringLiteral("notGradedLine"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(14);
    layout->addWidget(averageCaption);
    layout->addSpacing(2);
    layout->addWidget(average_);
    layout->addSpacing(14);
    layout->addWidget(chartCaption);
    layout->addSpacing(8);
    layout->addWidget(chart_);
    layout->addSpacing(6);
    layout->addWidget(absent_);
    layout->addWidget(notGraded_);

    // The initial figures take the same path as later ones, so text and visibility are settled
    // from the start. The argument is the member itself, so setStats() has to cope with assigning
    // stats_ to itself.
    setStats(stats_);
}

void StatisticsPanel::setStats(const ExamStats& stats)
{
    // Stored before showAverage(), which reads the mean from the member and not from the argument.
    stats_ = stats;
    showAverage();
    chart_->setCounts(stats.counts);
    const auto& l10n = AppLocalizations::of();
    absent_->setText(l10n.absentCount(stats.absent));
    // A count of 0 hides its line instead of showing a zero.
    absent_->setVisible(stats.absent > 0);
    notGraded_->setText(l10n.notGradedCount(stats.notGraded));
    notGraded_->setVisible(stats.notGraded > 0);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. The panel's place in the page is the same then, so the scope is not looked up again.
void StatisticsPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // By now the panel sits in its page, below the scope it follows.
    if (!event->spontaneous())
        showAverage();
}

// The callback reads stats_ when it runs and holds no copy of the mean, so a format change that
// comes later is applied to the latest figures.
void StatisticsPanel::showAverage()
{
    // Asking again only replaces the callback; a panel not yet below a scope
    // gets the default and asks again when it is shown.
    AverageFormatScope::watch(this, [this](int) { average_->setText(formatAverage(this, stats_.mean)); });
    average_->setText(formatAverage(this, stats_.mean));
}

} // namespace kladdora
