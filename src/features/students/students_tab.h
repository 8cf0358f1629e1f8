// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QList>
#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;
class Router;

// The "Schüler" tab of the class screen: the class's students, active and
// deactivated, in the repository's order (last name, then first name), with
// adding (one by one or a whole list), editing, deactivating, reactivating
// and deleting. Clicking a name opens the student's page.
//
// It follows the class's students: every write shows at once, in place
// (see StudentList), so the focus and the scroll position stay.
class StudentsTab : public QWidget {
    Q_OBJECT
public:
    StudentsTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build(const QList<Student>& students, QWidget* current);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
    QList<Student> shown_;
};

} // namespace kladdora
