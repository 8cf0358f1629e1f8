// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/report_request.h"
#include "ui/shared/gradebook_screen.h"

namespace kladdora {

// The page of one exam ("/classes/:classId/exams/:examId"), where results
// are entered: the exam's name with subject, track and date; the actions
// (back to the subject, the grading mode, report, edit, delete); the
// participants with their result inputs; and on the right the grading key
// (points mode) and the statistics.
//
// It follows the class's gradebook: every write shows at once, in place, so
// what is being typed and the focus stay where they are. When the exam is
// gone it says "Diese Prüfung existiert nicht mehr.".
class ExamScreen : public GradebookScreen {
    Q_OBJECT
public:
    // `openReport` opens the exam's report; without one "Bericht" is shown
    // disabled.
    ExamScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t examId, OpenReport openReport = {},
        QWidget* parent = nullptr);

    std::int64_t examId() const { return childId(); }

protected:
    QWidget* build(const GradebookPtr& book, QWidget* current) override;

private:
    OpenReport openReport_;
};

} // namespace kladdora
