// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "domain/grading_enums.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;
class Router;

// The "Übersicht" tab of the class screen: every student's term grade in
// every subject for the chosen term ("Halbjahr" or "Jahresende", starting on
// "Jahresende"). Says so instead when the class has no students or no
// subjects yet. A new gradebook or another term updates the table in place,
// so its scroll position and current cell stay; clicking a student's name
// opens the student's page.
class ClassOverviewTab : public QWidget {
    Q_OBJECT
public:
    ClassOverviewTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

private:
    QWidget* build(const GradebookPtr& gradebook, QWidget* current);
    QWidget* buildTable();

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    AsyncView* view_ = nullptr;
    Term term_ = Term::finalTerm;
};

} // namespace kladdora
