#pragma once

#include "data/gradebook/gradebook.h"
#include "ui/router.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;

// The page of one subject ("/classes/:classId/subjects/:subjectId"): its
// tracks with their exams, where new exams are made (SubjectPage).
//
// It follows the class's gradebook: every write shows at once, in place,
// so the focus and the scroll position stay. When the subject (or its
// class) is gone it says "Dieses Fach existiert nicht mehr.".
class SubjectScreen : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    SubjectScreen(
        AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent = nullptr);

    std::int64_t subjectId() const { return subjectId_; }
    void setRoute(const RouteMatch& route) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void watch();
    QWidget* build(const GradebookPtr& book, QWidget* current);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t subjectId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
};

} // namespace kladdora
