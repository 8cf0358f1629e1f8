// The student screen on the large class (35 students, 12 subjects with 3
// tracks of 12 exams each), real widgets offscreen: from the start page to
// the first painted frame, with cold and with warm avatar caches.

#include "data/providers/app_state.h"
#include "features/students/student_page.h"
#include "testkit/screen_benchmarks.h"
#include "ui/routes.h"
#include "ui/widgets/async_view.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kladdora;

namespace {

LargeClassApp* large = nullptr;

// The student page shown now with its first subject cards, else null.
QWidget* shownStudentPage()
{
    return shownPage<StudentPage>(*large, "studentView", [](StudentPage* page) { return !page->cards().isEmpty(); });
}

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv, [] {
        auto data = std::make_unique<LargeClassApp>();
        large = data.get();
        registerOpening("StudentScreen", large,
            Routes::student(data->fixture.classId, data->fixture.studentIds.first()), shownStudentPage);
        return data;
    });
}
