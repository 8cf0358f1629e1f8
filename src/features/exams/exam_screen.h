#pragma once

#include "ui/router.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;

// The page of one exam ("/classes/:classId/exams/:examId").
class ExamScreen : public QWidget, public RoutedPage {
    Q_OBJECT
public:
    ExamScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t examId, QWidget* parent = nullptr);

    void setRoute(const RouteMatch& route) override;

private:
    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t examId_;
};

} // namespace kladdora
