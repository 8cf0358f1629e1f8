// SPDX-License-Identifier: GPL-3.0-or-later
// The selections whose choice writes, on the real screens over a class from
// the fixture: a wheel turn over a closed one scrolls the page around it and
// writes nothing; a choice from its opened list still writes.

#include "data/providers/app_state.h"
#include "data/providers/average_decimals_setting.h"
#include "data/providers/services.h"
#include "data/repositories/preset_repository.h"
#include "testkit/class_fixture.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "testkit/window_system_events.h"
#include "ui/framework/routes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::dumpTables;
using testkit::scalar;

// What a choice in the selection would change: the tables, or the
// preferences.
using Observe = std::function<QStringList(testkit::RunningApp&)>;

QStringList tables(testkit::RunningApp& app)
{
    return dumpTables(*app.services().database);
}

QStringList preferences(testkit::RunningApp& app)
{
    return {QString::number(app.state().averageDecimals().value())};
}

// The shown selection named `name` below `root`, once there is one.
QComboBox* shownSelection(QWidget* root, const char* name)
{
    QComboBox* found = nullptr;
    waitUntil([&] {
        for (QComboBox* box : root->findChildren<QComboBox*>(QString::fromLatin1(name))) {
            if (box->isVisible())
                found = box;
        }
        return found != nullptr;
    });
    return found;
}

// The scroll area around `widget` that has room to scroll, once it has.
QScrollArea* scrollingAround(QWidget* widget)
{
    QScrollArea* found = nullptr;
    waitUntil([&] {
        for (QWidget* w = widget->parentWidget(); w && !found; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (area && area->verticalScrollBar()->maximum() > 0)
                found = area;
        }
        return found != nullptr;
    });
    return found;
}

class WheelProofSelectionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Subjects enough that the student page scrolls in the usual window.
        ClassFixtureSize size = ClassFixtureSize::small();
        size.subjects = 6;
        running.emplace([this, size](Services& s) {
            fixture = ClassFixtureBuilder(s).build(size);
            await(s.presetRepository->create(QStringLiteral("Streng"), {0.95, 0.85, 0.7, 0.55, 0.35}));
        });
        ToastHost::forWidget(app())->setLifetime(600000);
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }

    std::optional<testkit::RunningApp> running;
    ClassFixture fixture;
};

TEST_F(WheelProofSelectionsTest, AWheelTurnScrollsThePageAndAChoiceFromTheListWrites)
{
    const std::int64_t pointsExam
        = scalar(*running->services().database, "SELECT id FROM exams WHERE mode = 'points' ORDER BY id LIMIT 1");
    ASSERT_GT(pointsExam, 0);
    const struct {
        const char* what;
        QString location;
        const char* selection;
        Observe observe;
        // The option chosen from the opened list.
        std::function<int(QComboBox*)> choice;
        QString notice;
    } cases[] = {
        {"term grade", Routes::student(fixture.classId, fixture.studentIds.first()), "termGradeBox", tables,
            [](QComboBox*) { return 0; }, {}},
        {"grading key preset", Routes::exam(fixture.classId, pointsExam), "presetSelection", tables,
            [](QComboBox* box) { return box->findText(QStringLiteral("Streng")); },
            QStringLiteral("Vorlage „Streng“ angewendet")},
        {"average decimals", Routes::settings(), "averageDecimalsSelect", preferences,
            [](QComboBox* box) { return 1 - box->currentIndex(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        running->router().go(c.location);
        QComboBox* box = shownSelection(running->page(), c.selection);
        ASSERT_NE(box, nullptr);
        QScrollArea* page = scrollingAround(box);
        ASSERT_NE(page, nullptr);
        page->ensureWidgetVisible(box);
        QScrollBar* bar = page->verticalScrollBar();
        // Towards the end that leaves room to scroll.
        const bool up = bar->value() > bar->minimum();
        const int start = bar->value();
        const int index = box->currentIndex();
        const QStringList before = c.observe(*running);

        testkit::turnWheel(box, up ? 120 : -120);
        EXPECT_TRUE(waitUntil([&] { return up ? bar->value() < start : bar->value() > start; }));
        EXPECT_EQ(box->currentIndex(), index);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(c.observe(*running), before);

        box->showPopup();
        ASSERT_TRUE(waitUntil([&] { return box->view()->isVisible(); }));
        const int chosen = c.choice(box);
        ASSERT_GE(chosen, 0);
        box->view()->setCurrentIndex(box->model()->index(chosen, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return c.observe(*running) != before; }));
        if (!c.notice.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return testkit::toastTexts(app()).contains(c.notice); }));
        }
    }
}

} // namespace
} // namespace kladdora
