// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>

namespace kladdora {

// The distribution of an exam's grades as six bars, one column per grade:
//
//      5
//      █       2
//   1  █       █
//   █  █  0  0 █  0
//   ─────────────────
//   1  2  3  4  5  6
//
// Above each bar its count (muted when 0). The tallest bar is 96 units high,
// the others in proportion; all are flat when nothing is graded. Hovering
// over a column shows its count and its share of the graded results
// ("3 (25 %)"), only the count when nothing is graded. The accessible name
// lists the counts ("1: 2, 2: 5, …").
class DistributionChart : public QWidget {
    Q_OBJECT
public:
    explicit DistributionChart(QWidget* parent = nullptr);

    // counts[k] is the number of results with grade k + 1.
    void setCounts(const std::array<int, 6>& counts);
    const std::array<int, 6>& counts() const { return counts_; }

    // Where the bar of `grade` (1..6) is drawn; its height is 0 for a count
    // of 0.
    QRectF barRect(int grade) const;
    // The tooltip of the column of `grade` (1..6).
    QString toolTipFor(int grade) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRectF column(int grade) const;
    QFont smallFont() const;
    int digitsHeight() const;

    std::array<int, 6> counts_ {};
};

} // namespace kladdora
