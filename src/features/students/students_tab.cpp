// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/students_tab.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/students/student_flows.h"
#include "features/students/student_list.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"

#include <QVBoxLayout>

namespace kladdora {

// Connects a class's student list with the stored data and with the actions on it. The first show
// starts a watch on the students; each result reaches build(), which makes and connects a
// StudentList if none is there and then fills it. Requests from the list go to the router or to
// the student flows. The handlers do not alter the list themselves: what it shows comes in through
// the watch.
StudentsTab::StudentsTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("studentsTab"));
    view_ = new AsyncView(this);
    view_->setObjectName(QStringLiteral("studentsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void StudentsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list is built once the tab sits in its window, so its rows are
    // styled there once.
    if (!watching_) {
        // A tab is shown again each time the user comes back to it; the flag keeps that from
        // starting a second watch.
        watching_ = true;
        view_->watch(state_.data().students(classId_),
            [this](const QList<Student>& students, QWidget* current) { return build(students, current); });
    }
}

QWidget* StudentsTab::build(const QList<Student>& students, QWidget* current)
{
    // Kept for the import handler, which is connected only once: it reads this member when it is
    // triggered and so gets the latest students, not those of the first build.
    shown_ = students;
    auto* list = qobject_cast<StudentList*>(current);
    // The connections belong to making the list. Made on every build, they would pile up, and one
    // click would run its action several times.
    if (!list) {
        list = new StudentList(&state_.data().pictureStore(), view_);
        connect(list, &StudentList::addRequested, this, [this] { addStudent(this, state_, classId_); });
        connect(list, &StudentList::importRequested, this, [this] { importClassList(this, state_, classId_, shown_); });
        connect(list, &StudentList::openRequested, this,
            [this](std::int64_t studentId) { router_.go(Routes::student(classId_, studentId)); });
        connect(list, &StudentList::activeRequested, this,
            [this](std::int64_t studentId, bool active) { setStudentActive(this, state_, studentId, active); });
        connect(list, &StudentList::editRequested, this,
            [this](const Student& student) { editStudent(this, state_, student); });
        connect(list, &StudentList::deleteRequested, this,
            [this](const Student& student) { deleteStudent(this, state_, student); });
    }
    list->setStudents(students);
    return list;
}

} // namespace kladdora
