// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/exam_stats.h"

#include <QFrame>

class QLabel;

namespace kladdora {

class DistributionChart;

// The statistics of one exam as a card:
//
//   Statistik
//   Durchschnitt
//   2,4
//   Notenverteilung
//   [chart of the grades 1 to 6]
//   2 abwesend              (only with absences)
//   3 nicht benotet         (only with participants without a grade)
//
// The average follows the average format of the scope the panel sits in
// ("–" when nothing is graded) and is shown anew when the number of decimals
// changes. New statistics are shown in place.
class StatisticsPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatisticsPanel(QWidget* parent = nullptr);

    void setStats(const ExamStats& stats);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showAverage();

    ExamStats stats_;
    QLabel* average_ = nullptr;
    DistributionChart* chart_ = nullptr;
    QLabel* absent_ = nullptr;
    QLabel* notGraded_ = nullptr;
};

} // namespace kladdora
