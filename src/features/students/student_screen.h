// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/report_request.h"
#include "ui/shared/gradebook_screen.h"

namespace kladdora {

// The page of one student ("/classes/:classId/students/:studentId"): the
// student with class and school year, and per subject the results of each
// track and the two term grades, which are set and reset here.
//
// It follows the class's gradebook and updates in place, so the scroll
// position and the focus survive every write. When the student is gone it
// says "Dieser Schüler existiert nicht mehr.".
class StudentScreen : public GradebookScreen {
    Q_OBJECT
public:
    // `openReport` opens the student's report; without one "Bericht" is
    // shown disabled.
    StudentScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t studentId,
        OpenReport openReport = {}, QWidget* parent = nullptr);

    std::int64_t studentId() const { return childId(); }

protected:
    QWidget* build(const GradebookPtr& book, QWidget* current) override;

private:
    OpenReport openReport_;
};

} // namespace kladdora
