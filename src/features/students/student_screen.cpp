// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_screen.h"

#include "features/students/student_page.h"
#include "ui/widgets/async_view.h"

namespace kladdora {

// Supplies the view for one student out of the gradebook. build() looks the student up by id and
// shows a notice when there is no book or no such student; otherwise it fills a StudentPage.
StudentScreen::StudentScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t studentId,
    OpenReport openReport, QWidget* parent)
    : GradebookScreen(state, router, classId, studentId, QStringLiteral("studentScreen"), parent)
    , openReport_(std::move(openReport))
{
}

QWidget* StudentScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Student* student = book ? book->student(studentId()) : nullptr;
    if (!student) {
        return missingView(
            current, QStringLiteral("studentMissing"), QStringLiteral("Dieser Schüler existiert nicht mehr."));
    }
    auto* page = qobject_cast<StudentPage*>(current);
    // A page already made for this id is refilled in place; the notice or an empty place gives a
    // new one.
    if (!page || page->studentId() != studentId())
        page = new StudentPage(state(), router(), classId(), studentId(), openReport_, view());
    page->present(book, *student);
    return page;
}

} // namespace kladdora
