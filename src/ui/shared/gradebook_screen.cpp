// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/gradebook_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/gone_notice.h"

#include <QVBoxLayout>

namespace kladdora {

// Nothing is watched here: `build` is pure virtual and the subclass does not exist yet while this
// constructor runs. The first show starts the watch.
GradebookScreen::GradebookScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t childId,
    const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , childId_(childId)
{
    setObjectName(objectName);
    view_ = new AsyncView;
    // "examScreen" → "examView"
    QString viewName = objectName;
    viewName.replace(QLatin1String("Screen"), QLatin1String("View"));
    view_->setObjectName(viewName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void GradebookScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!watching_) {
        watching_ = true;
        watch();
    }
}

void GradebookScreen::setRoute(const RouteMatch& route)
{
    const auto classId = route.classId();
    const auto childId = route.childId();
    // A route without both ids, or with the ids already held, changes nothing, so the running
    // watch is not restarted.
    if (!classId || !childId || (*classId == classId_ && *childId == childId_))
        return;
    classId_ = *classId;
    childId_ = *childId;
    // Before the first show only the ids are stored; showEvent() then starts the watch with them.
    if (!watching_)
        return;
    view_->showLoading();
    watch();
}

// Only the class id selects the data, so `build` gets the whole gradebook and has to pick its
// entry by childId(). Runs again on the same view after a route change.
void GradebookScreen::watch()
{
    view_->watch(state_.data().gradebook(classId_),
        [this](const GradebookPtr& book, QWidget* current) { return build(book, current); });
}

QWidget* GradebookScreen::missingView(QWidget* current, const QString& name, const QString& text)
{
    // The object name tells whether the notice is already up, so a new gradebook does not rebuild
    // it.
    if (current && current->objectName() == name)
        return current;
    return makeGoneNotice(name, text, view_);
}

} // namespace kladdora
