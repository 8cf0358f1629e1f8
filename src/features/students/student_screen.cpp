#include "features/students/student_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/students/student_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

namespace {

QWidget* makeMissingView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("studentMissing"));
    auto* label = new QLabel(QStringLiteral("Dieser Schüler existiert nicht mehr."), view);
    label->setObjectName(QStringLiteral("studentMissingText"));
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

} // namespace

StudentScreen::StudentScreen(
    AppState& state, Router& router, std::int64_t classId, std::int64_t studentId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , studentId_(studentId)
{
    setObjectName(QStringLiteral("studentScreen"));
    view_ = new AsyncView;
    view_->setObjectName(QStringLiteral("studentView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void StudentScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built once the screen sits in its window, so its widgets are styled
    // only once.
    if (!watching_) {
        watching_ = true;
        watch();
    }
}

void StudentScreen::setRoute(const RouteMatch& route)
{
    const auto classId = route.classId();
    const auto studentId = route.childId();
    if (!classId || !studentId || (*classId == classId_ && *studentId == studentId_))
        return;
    classId_ = *classId;
    studentId_ = *studentId;
    if (!watching_)
        return;
    view_->showLoading();
    watch();
}

void StudentScreen::watch()
{
    view_->watch(state_.data().gradebook(classId_),
        [this](const GradebookPtr& book, QWidget* current) { return build(book, current); });
}

QWidget* StudentScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Student* student = book ? book->student(studentId_) : nullptr;
    if (!student) {
        return current && current->objectName() == QLatin1String("studentMissing") ? current : makeMissingView(view_);
    }
    auto* page = qobject_cast<StudentPage*>(current);
    if (!page || page->studentId() != studentId_)
        page = new StudentPage(state_, router_, classId_, studentId_, view_);
    page->present(book, *student);
    return page;
}

} // namespace kladdora
