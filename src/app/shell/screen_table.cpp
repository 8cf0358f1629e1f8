// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/screen_table.h"

#include "features/checkpoints/checkpoint_screen.h"
#include "features/checkpoints/deleted_classes_screen.h"
#include "features/classes/class_screen.h"
#include "features/classes/start_screen.h"
#include "features/exams/exam_screen.h"
#include "features/reports/report_dialog.h"
#include "features/settings/settings_screen.h"
#include "features/students/student_screen.h"
#include "features/students/students_tab.h"
#include "features/subjects/subject_screen.h"
#include "features/subjects/subjects_tab.h"

#include <vector>

namespace kladdora {

namespace {

// Opens the report dialog; the state outlives every screen.
OpenReport reportOpener(AppState& state)
{
    // Only a reference to the state is held; the parent and the request come with each call, so a
    // screen can open many reports with one opener.
    return [&state](QWidget* parent, const ReportRequest& request) { showReportDialog(state, parent, request); };
}

const std::vector<ScreenEntry>& entries()
{
    // Built on the first call and kept until the program ends. Later calls only return it, which
    // is why a span over it stays valid.
    static const std::vector<ScreenEntry> table = {
        {RoutePattern::start,
            [](const ScreenContext& c, const RouteMatch&) -> QWidget* { return new StartScreen(c.state, c.router); }},
        {RoutePattern::schoolClass,
            [](const ScreenContext& c, const RouteMatch& route) -> QWidget* {
                // The state and the router outlive every screen.
                AppState& state = c.state;
                // The tab makers below may run after this function has returned. They capture the
                // objects behind these two references and not `c`, because the context belongs to
                // the caller of makeScreen and need not live that long.
                Router& router = c.router;
                ClassTabs tabs;
                tabs.students = [&state, &router](std::int64_t classId) -> QWidget* {
                    return new StudentsTab(state, router, classId);
                };
                tabs.subjects = [&state, &router](std::int64_t classId) -> QWidget* {
                    return new SubjectsTab(state, router, classId);
                };
                // The class id is dereferenced without a check, as are the ids in the entries
                // below. This relies on makeScreen being given a route that carries the ids its
                // pattern calls for.
                return new ClassScreen(c.state, c.router, *route.classId(), std::move(tabs), reportOpener(c.state));
            }},
        {RoutePattern::deletedClasses,
            [](const ScreenContext& c, const RouteMatch&) -> QWidget* {
                return new DeletedClassesScreen(c.state, c.router);
            }},
        {RoutePattern::settings,
            [](const ScreenContext& c, const RouteMatch&) -> QWidget* {
                return new SettingsScreen(c.state, c.router);
            }},
        {RoutePattern::checkpoints,
            [](const ScreenContext& c, const RouteMatch& route) -> QWidget* {
                return new CheckpointScreen(c.state, c.router, *route.classId());
            }},
        {RoutePattern::subject,
            [](const ScreenContext& c, const RouteMatch& route) -> QWidget* {
                // The child id is read according to the pattern: a subject here, a student or an
                // exam in the next two entries.
                return new SubjectScreen(c.state, c.router, *route.classId(), *route.childId());
            }},
        {RoutePattern::student,
            [](const ScreenContext& c, const RouteMatch& route) -> QWidget* {
                return new StudentScreen(c.state, c.router, *route.classId(), *route.childId(), reportOpener(c.state));
            }},
        {RoutePattern::exam,
            [](const ScreenContext& c, const RouteMatch& route) -> QWidget* {
                return new ExamScreen(c.state, c.router, *route.classId(), *route.childId(), reportOpener(c.state));
            }},
    };
    return table;
}

} // namespace

std::span<const ScreenEntry> screenTable()
{
    return entries();
}

// Searches the table in order and lets the first entry with the route's pattern build the screen.
// Each call makes a new widget that is given no parent here, so the caller has to take ownership
// of it.
QWidget* makeScreen(const ScreenContext& context, const RouteMatch& route)
{
    for (const ScreenEntry& entry : entries()) {
        if (entry.pattern == route.pattern)
            return entry.make(context, route);
    }
    return nullptr;
}

} // namespace kladdora
