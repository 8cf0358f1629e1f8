// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/exam_screen.h"

#include "features/exams/exam_page.h"
#include "ui/widgets/async_view.h"

namespace kladdora {

// Gives the gradebook screen its content: build() looks the exam up by id in each book it gets,
// then refreshes the page or shows the missing view.
ExamScreen::ExamScreen(
    AppState& state, Router& router, std::int64_t classId, std::int64_t examId, OpenReport openReport, QWidget* parent)
    : GradebookScreen(state, router, classId, examId, QStringLiteral("examScreen"), parent)
    , openReport_(std::move(openReport))
{
}

QWidget* ExamScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Exam* exam = book ? book->exam(examId()) : nullptr;
    if (!exam)
        return missingView(
            current, QStringLiteral("examMissing"), QStringLiteral("Diese Prüfung existiert nicht mehr."));
    auto* page = qobject_cast<ExamPage*>(current);
    // The cast gives null when the current view is no exam page. A page of the same exam is kept,
    // so its widgets survive and present() does not set the focus again.
    if (!page || page->examId() != examId())
        page = new ExamPage(state(), router(), classId(), *exam, openReport_, view()); // styled once, in place
    page->present(*book, *exam);
    return page;
}

} // namespace kladdora
