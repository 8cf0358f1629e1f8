// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shared/gradebook_screen.h"

namespace kladdora {

// The screen of one subject ("/classes/:classId/subjects/:subjectId"): its
// tracks with their exams, where new exams are made (SubjectPage).
//
// It follows the class's gradebook: every write shows at once, in place,
// so the focus and the scroll position stay. When the subject (or its
// class) is gone it says "Dieses Fach existiert nicht mehr.".
class SubjectScreen : public GradebookScreen {
    Q_OBJECT
public:
    SubjectScreen(
        AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent = nullptr);

    std::int64_t subjectId() const { return childId(); }

protected:
    QWidget* build(const GradebookPtr& book, QWidget* current) override;
};

} // namespace kladdora
