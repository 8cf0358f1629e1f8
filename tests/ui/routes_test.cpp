// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Covers the way from ids to a path, from a path back to a RouteMatch, and from there to the pages
// on screen. The first tests check path building and parsing as plain functions, including a round
// trip over the whole route table. The RouterView tests then send a Router from place to place and
// watch which pages are built, kept, hidden or deleted. For that the view's builder makes pages
// that record each route handed to them, so a kept page can be told from a rebuilt one by its
// history.
TEST(RoutesTest, PathBuildersWriteDecimalIds)
{
    EXPECT_EQ(Routes::schoolClass(7), QStringLiteral("/classes/7"));
    EXPECT_EQ(Routes::student(7, 12), QStringLiteral("/classes/7/students/12"));
    EXPECT_EQ(Routes::exam(7, 3), QStringLiteral("/classes/7/exams/3"));
    EXPECT_EQ(Routes::subject(7, 40), QStringLiteral("/classes/7/subjects/40"));
    EXPECT_EQ(Routes::checkpoints(7), QStringLiteral("/classes/7/checkpoints"));
    // This id is 2^53 + 1, which a double cannot hold: a detour through floating point would end
    // in 992 instead of 993.
    EXPECT_EQ(Routes::schoolClass(9007199254740993), QStringLiteral("/classes/9007199254740993"));
}

TEST(RoutesTest, ClassIdFromPath)
{
    // The class id must be the segment right after a leading "/classes/" and consist of decimal
    // digits that fit into 64 signed bits. Leading zeros are fine, so "007" gives 7, while "4a",
    // "0x10" and " 4" give nothing. 9223372036854775807 is the largest value that passes; one more
    // overflows and gives nullopt instead of a wrapped number.
    const struct {
        QString path;
        std::optional<std::int64_t> classId;
    } cases[] = {
        {Routes::student(3, 12), 3},
        {Routes::exam(5, 1), 5},
        {Routes::checkpoints(8), 8},
        {QStringLiteral("/classes/42"), 42},
        {QStringLiteral("/classes/007"), 7},
        {QStringLiteral("/classes/9223372036854775807"), 9223372036854775807},
        {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("/settings"), std::nullopt},
        {QStringLiteral("/deleted-classes"), std::nullopt},
        {QStringLiteral("/classes"), std::nullopt},
        {QStringLiteral("/classes/abc"), std::nullopt},
        {QStringLiteral("/classes/4a"), std::nullopt},
        {QStringLiteral("/classes/0x10"), std::nullopt},
        {QStringLiteral("/classes/ 4"), std::nullopt},
        {QStringLiteral("/classes/9223372036854775808"), std::nullopt},
        {QStringLiteral("/students/3/classes/4"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classIdFromPath(c.path), c.classId) << qPrintable(c.path);
}

TEST(RoutesTest, LocationsMatchTheirPatterns)
{
    // `pattern` and `valid` are separate answers: "/classes/x" still reports the schoolClass
    // pattern and is invalid only because of its parameter, whereas a path with a missing or
    // surplus segment matches no pattern at all.
    const struct {
        QString location;
        RoutePattern pattern;
        bool valid;
    } cases[] = {
        {QStringLiteral("/"), RoutePattern::start, true},
        {QStringLiteral("/deleted-classes"), RoutePattern::deletedClasses, true},
        {QStringLiteral("/settings"), RoutePattern::settings, true},
        {Routes::schoolClass(1), RoutePattern::schoolClass, true},
        {Routes::checkpoints(1), RoutePattern::checkpoints, true},
        {Routes::subject(1, 2), RoutePattern::subject, true},
        {Routes::student(1, 2), RoutePattern::student, true},
        {Routes::exam(1, 2), RoutePattern::exam, true},
        // The pattern matches, but a parameter is no decimal integer.
        {QStringLiteral("/classes/x"), RoutePattern::schoolClass, false},
        {QStringLiteral("/classes/1/exams/x"), RoutePattern::exam, false},
        // No route.
        {QStringLiteral("/nowhere"), RoutePattern::unknown, false},
        {QStringLiteral("/classes/1/grades/2"), RoutePattern::unknown, false},
        {QStringLiteral("/classes/1/exams"), RoutePattern::unknown, false},
        {QStringLiteral("/settings/more"), RoutePattern::unknown, false},
    };
    for (const auto& c : cases) {
        const RouteMatch match = RouteMatch::of(c.location);
        EXPECT_EQ(match.pattern, c.pattern) << qPrintable(c.location);
        EXPECT_EQ(match.valid(), c.valid) << qPrintable(c.location);
    }
    const RouteMatch exam = RouteMatch::of(Routes::exam(4, 9));
    EXPECT_EQ(exam.classId(), 4);
    EXPECT_EQ(exam.childId(), 9);
}

TEST(RoutesTest, EveryRouteOfTheTableRoundTrips)
{
    // Runs over the table itself, so a route added there is checked without a change here, as long
    // as it has at most two parameters.
    for (const RouteDefinition& route : routeTable()) {
        const QString text = QString::fromLatin1(route.text);
        // Each parameter in a pattern text is counted by its colon. The count picks how many ids
        // buildPath() receives: none, {7}, or {7, 12}.
        const int parameters = int(text.count(QLatin1Char(':')));
        const QString location = parameters == 0 ? buildPath(route.pattern)
            : parameters == 1                    ? buildPath(route.pattern, {7})
                                                 : buildPath(route.pattern, {7, 12});
        const RouteMatch match = RouteMatch::of(location);
        EXPECT_EQ(match.pattern, route.pattern) << route.text;
        EXPECT_TRUE(match.valid()) << route.text;
        EXPECT_EQ(routePatternText(route.pattern), text);
        EXPECT_EQ(isClassChild(route.pattern), route.classChild) << route.text;
        // The ids are asked for only where the pattern has them; a route without parameters has no
        // class id to compare.
        if (parameters > 0) {
            EXPECT_EQ(match.classId(), 7) << route.text;
        }
        if (parameters > 1) {
            EXPECT_EQ(match.childId(), 12) << route.text;
        }
    }
    // The number of ids must fit the pattern exactly: exam needs two and gets one, start needs
    // none and gets one. The unknown pattern has no path to build, even without ids.
    EXPECT_THROW(buildPath(RoutePattern::exam, {7}), std::invalid_argument);
    EXPECT_THROW(buildPath(RoutePattern::start, {7}), std::invalid_argument);
    EXPECT_THROW(buildPath(RoutePattern::unknown), std::invalid_argument);
}

// A page that records the routes it was handed.
class RecordingScreen : public QLabel, public RoutedScreen {
public:
    // Goes through setRoute(), so the first entry in `routes` is the route the page was built with
    // and every later entry is one handed to the living page.
    explicit RecordingScreen(const RouteMatch& route) { setRoute(route); }
    void setRoute(const RouteMatch& route) override
    {
        // Appended rather than replaced: a list of two paths proves that one page served both, a
        // list of one that the page is new.
        routes.append(route.path);
        setText(route.path);
    }
    QStringList routes;
};

class RouterViewTest : public testing::Test {
protected:
    // The builder counts its calls in `built`, which lets the tests tell a reused page from a
    // second one. It returns a bare pointer and leaves the page to the view.
    RouterViewTest()
        : view(router, [this](const RouteMatch& route) {
            ++built;
            return new RecordingScreen(route);
        })
    {
        view.resize(800, 600);
        view.show();
    }

    // Gives null both when there is no page and when the page is not a RecordingScreen, as with
    // the not-found page, which the builder does not make.
    RecordingScreen* base() const { return dynamic_cast<RecordingScreen*>(view.baseScreen()); }
    RecordingScreen* child() const { return dynamic_cast<RecordingScreen*>(view.childScreen()); }
    // Runs pending deleteLater() calls at once. Without it a replaced page would still exist when
    // a test checks its QPointer.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Router router;
    int built = 0;
    // Declared last on purpose: it takes `router` by reference and its builder writes to `built`,
    // so both must be initialised before it and destroyed after it.
    RouterView view;
};

TEST_F(RouterViewTest, StartsAtTheStartLocation)
{
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    ASSERT_NE(base(), nullptr);
    EXPECT_EQ(base()->routes, QStringList {QStringLiteral("/")});
    EXPECT_EQ(view.currentScreen(), base());
    EXPECT_EQ(built, 1);
}

TEST_F(RouterViewTest, SamePatternKeepsThePageAndHandsItTheNewIds)
{
    router.go(Routes::schoolClass(1));
    // A QPointer turns null when its page is deleted, so the later check cannot be fooled by a new
    // page at the same address.
    QPointer<RecordingScreen> classPage = base();
    router.go(Routes::schoolClass(2));
    flushDeletes();
    ASSERT_TRUE(classPage);
    EXPECT_EQ(base(), classPage.data());
    EXPECT_EQ(classPage->routes, (QStringList {QStringLiteral("/classes/1"), QStringLiteral("/classes/2")}));
    // One call for the start page and one for the class page; the move from class 1 to class 2
    // adds none.
    EXPECT_EQ(built, 2);

    // Another pattern replaces the page.
    router.go(Routes::settings());
    flushDeletes();
    EXPECT_FALSE(classPage);
    EXPECT_EQ(base()->routes, QStringList {QStringLiteral("/settings")});
}

TEST_F(RouterViewTest, ChildRouteLiesOverTheClassScreenWhichStaysAlive)
{
    router.go(Routes::schoolClass(3));
    QPointer<RecordingScreen> classPage = base();
    // A property set from outside stands in for scroll position and the like. A rebuilt page would
    // lack it, so finding it at the end proves the page survived.
    classPage->setProperty("state", QStringLiteral("scrolled"));

    router.go(Routes::exam(3, 9));
    flushDeletes();
    ASSERT_TRUE(classPage);
    EXPECT_EQ(base(), classPage.data());
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(child()->routes, QStringList {QStringLiteral("/classes/3/exams/9")});
    // With a child on top, the current screen is the child, while the class page below is hidden
    // but still the base.
    EXPECT_EQ(view.currentScreen(), child());
    EXPECT_TRUE(child()->isVisible());
    EXPECT_FALSE(classPage->isVisible());

    // Another exam of another class: both pages stay and follow the ids.
    QPointer<RecordingScreen> examPage = child();
    router.go(Routes::exam(4, 10));
    flushDeletes();
    EXPECT_EQ(child(), examPage.data());
    EXPECT_EQ(base(), classPage.data());
    EXPECT_EQ(examPage->routes.last(), QStringLiteral("/classes/4/exams/10"));
    // The class page is handed the path of the class, "/classes/4", not the exam's location, so it
    // follows the class id without learning about the child.
    EXPECT_EQ(classPage->routes.last(), QStringLiteral("/classes/4"));

    // Another child pattern replaces only the child.
    router.go(Routes::student(4, 2));
    flushDeletes();
    EXPECT_FALSE(examPage);
    EXPECT_EQ(base(), classPage.data());
    EXPECT_EQ(child()->routes, QStringList {QStringLiteral("/classes/4/students/2")});

    // Back at the class: the child goes, the class screen shows again with its state.
    router.go(Routes::schoolClass(4));
    flushDeletes();
    EXPECT_EQ(view.childScreen(), nullptr);
    EXPECT_EQ(view.currentScreen(), classPage.data());
    EXPECT_TRUE(classPage->isVisible());
    EXPECT_EQ(classPage->property("state").toString(), QStringLiteral("scrolled"));
    EXPECT_EQ(built, 4); // start, class, exam, student
}

TEST_F(RouterViewTest, ChildRouteOpenedDirectlyBuildsTheClassScreenUnderneath)
{
    // Goes straight from "/" to a child route, so there is no class page to reuse: both have to be
    // built, and the lower one gets "/classes/6".
    router.go(Routes::checkpoints(6));
    ASSERT_NE(base(), nullptr);
    EXPECT_EQ(base()->routes, QStringList {QStringLiteral("/classes/6")});
    EXPECT_EQ(child()->routes, QStringList {QStringLiteral("/classes/6/checkpoints")});
}

TEST_F(RouterViewTest, UnknownLocationsAndBadParametersShowTheNotFoundPage)
{
    // One location matches no route, the other matches the class pattern with an id that is no
    // number; both must end on the same page.
    for (const QString& location : {QStringLiteral("/nowhere"), QStringLiteral("/classes/abc")}) {
        router.go(location);
        flushDeletes();
        ASSERT_NE(view.currentScreen(), nullptr);
        EXPECT_EQ(view.currentScreen()->objectName(), QStringLiteral("notFoundScreen")) << qPrintable(location);
    }
    EXPECT_EQ(built, 1); // only the start page was built by the builder
    // The not-found page is no dead end: the next valid location builds a normal page again.
    router.go(Routes::schoolClass(1));
    EXPECT_EQ(base()->routes, QStringList {QStringLiteral("/classes/1")});
}

} // namespace
} // namespace kladdora
