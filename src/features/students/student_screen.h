#pragma once

#include "data/gradebook/gradebook.h"
#include "ui/router.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;

// The page of one student ("/classes/:classId/students/:studentId"): the
// student with class and school year, and per subject the results of each
// track and the two term grades, which are set and reset here.
//
// It follows the class's gradebook and updates in place, so the scroll
// position and the focus survive every write. When the student is gone it
// says "Dieser Schüler existiert nicht mehr.".
class StudentScreen : public QWidget, public RoutedPage {
    Q_OBJECT
public:
    StudentScreen(
        AppState& state, Router& router, std::int64_t classId, std::int64_t studentId, QWidget* parent = nullptr);

    std::int64_t studentId() const { return studentId_; }
    void setRoute(const RouteMatch& route) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void watch();
    QWidget* build(const GradebookPtr& book, QWidget* current);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t studentId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
};

} // namespace kladdora
