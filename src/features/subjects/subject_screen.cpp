// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_screen.h"

#include "features/subjects/subject_page.h"
#include "ui/widgets/async_view.h"

namespace kladdora {

// Turns each gradebook into the subject's page or a notice that the subject is gone. build gets
// the widget shown now and updates it if it is already this subject's page.
SubjectScreen::SubjectScreen(
    AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent)
    : GradebookScreen(state, router, classId, subjectId, QStringLiteral("subjectScreen"), parent)
{
}

QWidget* SubjectScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Subject* subject = book ? book->subject(subjectId()) : nullptr;
    if (!subject)
        return missingView(
            current, QStringLiteral("subjectMissing"), QStringLiteral("Dieses Fach existiert nicht mehr."));
    // Null when nothing is shown yet or the missing notice is, so a returning subject gets a new
    // page.
    auto* page = qobject_cast<SubjectPage*>(current);
    if (!page || page->subjectId() != subjectId())
        page = new SubjectPage(state(), router(), classId(), subjectId(), view()); // styled once, in place
    page->setGradebook(*book, *subject);
    return page;
}

} // namespace kladdora
