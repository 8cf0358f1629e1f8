#pragma once

#include "data/gradebook/gradebook.h"
#include "ui/router.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;

// The page of one exam ("/classes/:classId/exams/:examId"), where results
// are entered: the exam's name with subject, track and date; the actions
// (back to the subject, the grading mode, report, edit, delete); the
// participants with their result inputs; and on the right the grading key
// (points mode) and the statistics.
//
// It follows the class's gradebook: every write shows at once, in place, so
// what is being typed and the focus stay where they are. When the exam is
// gone it says "Diese Prüfung existiert nicht mehr.".
class ExamScreen : public QWidget, public RoutedPage {
    Q_OBJECT
public:
    ExamScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t examId, QWidget* parent = nullptr);

    std::int64_t examId() const { return examId_; }
    void setRoute(const RouteMatch& route) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void watch();
    QWidget* build(const GradebookPtr& book, QWidget* current);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t examId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
};

} // namespace kladdora
