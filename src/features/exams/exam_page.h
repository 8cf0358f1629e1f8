// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "ui/framework/report_request.h"
#include "ui/widgets/screen_scaffold.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kladdora {

class AppState;
class EntryList;
class Gradebook;
class GradingKeyPanel;
class StatisticsPanel;
class ModeToggle;
class Router;

// The shown exam: scaffold, actions, entry list and the right column. One
// page belongs to one exam; `present` brings it up to date with a new
// gradebook in place.
class ExamPage : public ScreenScaffold {
    Q_OBJECT
public:
    ExamPage(AppState& state, Router& router, std::int64_t classId, const Exam& exam, OpenReport openReport = {},
        QWidget* parent = nullptr);

    std::int64_t examId() const { return exam_.id; }
    void present(const Gradebook& book, const Exam& exam);

private:
    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    Exam exam_;
    std::int64_t subjectId_ = 0;
    QString subjectName_;
    OpenReport openReport_;
    bool presented_ = false;

    QPushButton* subjectButton_ = nullptr;
    ModeToggle* toggle_ = nullptr;
    QLabel* hiddenNote_ = nullptr;
    EntryList* list_ = nullptr;
    QScrollArea* side_ = nullptr;
    QVBoxLayout* sideLayout_ = nullptr;
    GradingKeyPanel* keyPanel_ = nullptr; // points mode only
    StatisticsPanel* stats_ = nullptr;
};

} // namespace kladdora
