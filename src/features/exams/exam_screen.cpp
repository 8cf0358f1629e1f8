#include "features/exams/exam_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/exams/exam_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

namespace {

QWidget* makeMissingView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("examMissing"));
    auto* label = new QLabel(QStringLiteral("Diese Prüfung existiert nicht mehr."));
    label->setObjectName(QStringLiteral("examMissingText"));
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

} // namespace

ExamScreen::ExamScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t examId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , examId_(examId)
{
    setObjectName(QStringLiteral("examScreen"));
    view_ = new AsyncView;
    view_->setObjectName(QStringLiteral("examView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void ExamScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page is built once the screen sits in its window: built before,
    // its hundreds of widgets would be styled twice, once more when the
    // screen is placed.
    if (!watching_) {
        watching_ = true;
        watch();
    }
}

void ExamScreen::setRoute(const RouteMatch& route)
{
    const auto classId = route.classId();
    const auto examId = route.childId();
    if (!classId || !examId || (*classId == classId_ && *examId == examId_))
        return;
    classId_ = *classId;
    examId_ = *examId;
    if (!watching_)
        return;
    view_->showLoading();
    watch();
}

void ExamScreen::watch()
{
    view_->watch(state_.data().gradebook(classId_),
        [this](const GradebookPtr& book, QWidget* current) { return build(book, current); });
}

QWidget* ExamScreen::build(const GradebookPtr& book, QWidget* current)
{
    const Exam* exam = book ? book->exam(examId_) : nullptr;
    if (!exam)
        return current && current->objectName() == QLatin1String("examMissing") ? current : makeMissingView();
    auto* page = qobject_cast<ExamPage*>(current);
    if (!page || page->examId() != examId_)
        page = new ExamPage(state_, router_, classId_, *exam, view_); // styled once, in place
    page->present(*book, *exam);
    return page;
}

} // namespace kladdora
