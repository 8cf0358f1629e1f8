// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "domain/grading_enums.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class OverviewModel;
class PictureStore;
class StudentNameDelegate;

// The class overview: every student's term grade in every subject of a
// gradebook, one row per student (deactivated ones included), one column per
// subject. Scrolls both ways with a visible horizontal scroll bar, while the
// header row and the name column stay in place, like a spreadsheet's frozen
// panes.
//
// The cells are reached by keyboard: the arrow keys move through the names
// and the grades, Tab leaves the table. Clicking a name, or Enter on it,
// emits studentActivated; grade cells do not react to clicks. Averages
// follow the average format of the scope the table sits in.
//
// A new gradebook or term is applied in place: the view stays, and its
// scroll position, current cell and focus survive.
class OverviewTable : public QWidget {
    Q_OBJECT
public:
    explicit OverviewTable(QWidget* parent = nullptr);

    void setGradebook(GradebookPtr gradebook);
    void setTerm(Term term);
    // Where the students' photos are; without a store every student shows
    // the generated avatar.
    void setPictureStore(const PictureStore* store);

signals:
    void studentActivated(std::int64_t studentId);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GridView;

    void followDecimals();
    void hideGradeColumns(int first, int last);
    void activate(const QModelIndex& index);

    OverviewModel* model_;
    GridView* grid_;
    GridView* names_;
    StudentNameDelegate* nameDelegate_;
};

} // namespace kladdora
