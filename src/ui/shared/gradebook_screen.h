// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "ui/framework/router.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;

// The frame of a screen below a class that shows one thing of its gradebook
// (an exam, a student, a subject): the route's class and child id, the
// class's gradebook watched through an AsyncView, and a new location of the
// same kind handled in place.
//
// The page is built once the screen sits in its window (its first show):
// built before, its widgets would be styled twice, once more when the screen
// is placed. `build` makes or updates the page for each new gradebook, as
// AsyncView's builders do; `missingView` is what it shows when the thing is
// not in the gradebook.
class GradebookScreen : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    GradebookScreen(AppState& state, Router& router, std::int64_t classId, std::int64_t childId,
        const QString& objectName, QWidget* parent = nullptr);

    std::int64_t classId() const { return classId_; }
    std::int64_t childId() const { return childId_; }
    void setRoute(const RouteMatch& route) override;

protected:
    // The page for `book` (null when the class is gone); `current` is the
    // page shown so far or null.
    virtual QWidget* build(const GradebookPtr& book, QWidget* current) = 0;
    // The centred line that says the thing is gone, made once and kept while
    // it is shown. Its object names are `name` and `name` + "Text".
    QWidget* missingView(QWidget* current, const QString& name, const QString& text);

    AppState& state() const { return state_; }
    Router& router() const { return router_; }
    // Where pages are made, so they are styled in place.
    AsyncView* view() const { return view_; }

    void showEvent(QShowEvent* event) override;

private:
    void watch();

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t childId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
};

} // namespace kladdora
