// SPDX-License-Identifier: GPL-3.0-or-later
// The class screen on its students tab and the student screen, on the large
// class (35 students, 12 subjects with 3 tracks of 12 exams each), real
// widgets offscreen: from the start page to the first painted frame, with
// cold and with warm avatar caches.

#include "data/providers/app_state.h"
#include "features/students/student_list.h"
#include "features/students/student_page.h"
#include "testkit/screen_benchmarks.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

LargeClassApp* large = nullptr;

// The student page shown now with its first subject cards, else null.
QWidget* shownStudentPage()
{
    return shownPage<StudentPage>(*large, "studentView", [](StudentPage* page) { return !page->cards().isEmpty(); });
}

// The students tab shown now with its rows, else null.
QWidget* shownStudentsTab()
{
    QWidget* screen = large->app->page();
    auto* list = screen ? screen->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
    return list && list->isVisible() && !list->rows().isEmpty() ? list : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv, [] {
        auto data = std::make_unique<LargeClassApp>();
        large = data.get();
        registerOpening("StudentsTab", large, Routes::schoolClass(data->fixture.classId), shownStudentsTab);
        registerOpening("StudentScreen", large,
            Routes::student(data->fixture.classId, data->fixture.studentIds.first()), shownStudentPage);
        return data;
    });
}
