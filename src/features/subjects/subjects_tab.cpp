// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subjects_tab.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/subjects/subject_list.h"
#include "ui/widgets/async_view.h"

#include <QVBoxLayout>

namespace kladdora {

SubjectsTab::SubjectsTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("subjectsTab"));
    view_ = new AsyncView(this);
    view_->setObjectName(QStringLiteral("subjectsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void SubjectsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list is built once the tab sits in its window: built before, its
    // cards would be styled twice, once more when the tab is placed.
    if (!watching_) {
        watching_ = true;
        view_->watch(state_.data().subjects(classId_),
            [this](const QList<SubjectWithTracks>& subjects, QWidget* current) { return build(subjects, current); });
    }
}

QWidget* SubjectsTab::build(const QList<SubjectWithTracks>& subjects, QWidget* current)
{
    auto* list = qobject_cast<SubjectList*>(current);
    if (!list)
        list = new SubjectList(state_, router_, classId_, view_); // styled once, in place
    list->setSubjects(subjects);
    return list;
}

} // namespace kladdora
