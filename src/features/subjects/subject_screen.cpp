// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/subjects/subject_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

namespace {

QWidget* makeMissingView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("subjectMissing"));
    auto* label = new QLabel(QStringLiteral("Dieses Fach existiert nicht mehr."), view);
    label->setObjectName(QStringLiteral("subjectMissingText"));
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

} // namespace

SubjectScreen::SubjectScreen(
    AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , subjectId_(subjectId)
{
    setObjectName(QStringLiteral("subjectScreen"));
    view_ = new AsyncView(this);
    view_->setObjectName(QStringLiteral("subjectView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void SubjectScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page is built once the screen sits in its window: built before,
    // its widgets would be styled twice, once more when the screen is placed.
    if (!watching_) {
        watching_ = true;
        watch();
    }
}

void SubjectScreen::setRoute(const RouteMatch& route)
{
    const auto classId = route.classId();
    const auto subjectId = route.childId();
    if (!classId || !subjectId || (*classId == classId_ && *subjectId == subjectId_))
        return;
    classId_ = *classId;
    subjectId_ = *subjectId;
    if (!watching_)
        return;
    view_->showLoading();
    watch();
}

void SubjectScreen::watch()
{
    view_->watch(state_.data().gradebook(classId_),
        [this](const GradebookPtr& book, QWidget* current) { return build(book, current); });
}

QWidget* SubjectScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Subject* subject = book ? book->subject(subjectId_) : nullptr;
    if (!subject) {
        return current && current->objectName() == QLatin1String("subjectMissing") ? current : makeMissingView(view_);
    }
    auto* page = qobject_cast<SubjectPage*>(current);
    if (!page || page->subjectId() != subjectId_)
        page = new SubjectPage(state_, router_, classId_, subjectId_, view_); // styled once, in place
    page->setGradebook(*book, *subject);
    return page;
}

} // namespace kladdora
