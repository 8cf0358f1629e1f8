#include "features/exams/exam_screen.h"

namespace kladdora {

ExamScreen::ExamScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t examId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , examId_(examId)
{
    setObjectName(QStringLiteral("examScreen"));
}

void ExamScreen::setRoute(const RouteMatch& route)
{
    if (route.classId())
        classId_ = *route.classId();
    if (route.childId())
        examId_ = *route.childId();
}

} // namespace kladdora
