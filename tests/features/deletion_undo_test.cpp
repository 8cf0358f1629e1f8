// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/error_text.h"
#include "ui/framework/routes.h"
#include "ui/widgets/confirm_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// The real program on a class "7a": Lea Adler and Ben Bode; the subjects
// "Mathe" (tracks "Schriftlich" with the exam "Test 1", in which Lea was
// absent, and "Mündlich") and "Deutsch", in this order.
class DeletionUndoTest : public testing::Test {
protected:
    void SetUp() override
    {
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            lea = await(s.studentRepository->create(
                classId, {QStringLiteral("Lea"), QStringLiteral("Adler"), QStringLiteral("leaseed00001"), {}}));
            await(s.studentRepository->create(
                classId, {QStringLiteral("Ben"), QStringLiteral("Bode"), QStringLiteral("benseed00001"), {}}));
            subjectId = await(s.subjectRepository->createSubject(classId, QStringLiteral("Mathe")));
            const auto written = await(s.subjectRepository->createTrack(subjectId, QStringLiteral("Schriftlich"), 2));
            await(s.subjectRepository->createTrack(subjectId, QStringLiteral("Mündlich"), 1));
            await(s.subjectRepository->createSubject(classId, QStringLiteral("Deutsch")));
            examId = await(s.examRepository->create(
                written, QDateTime(QDate(2024, 10, 8), QTime(0, 0)), QStringLiteral("Test 1")));
            await(s.examRepository->setAbsent(examId, lea, true));
        });
        // Long enough for the slowest run; a test that wants a notice gone
        // sets a short lifetime itself.
        ToastHost* host = ToastHost::forWidget(app());
        host->setLifetime(600000);
        host->setActionLifetime(600000);
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }
    // The data apart from checkpoints: the first change of the session, here
    // the first deletion, stores its sessionStart checkpoint, which an undo
    // leaves (the data tests hold checkpoints to exact equality).
    QStringList dump() const
    {
        QStringList rows = testkit::dumpTables(database());
        rows.removeIf([](const QString& row) {
            return row.startsWith(QStringLiteral("checkpoints|"))
                || row.startsWith(QStringLiteral("sqlite_sequence|checkpoints|"));
        });
        return rows;
    }

    // Goes to `location` (on the class screen: to tab `tab`) and waits until
    // the page shows a widget named `shown`.
    bool open(const QString& location, int tab, const char* shown)
    {
        running->router().go(location);
        return waitUntil([&] {
            QWidget* page = running->page();
            if (!page)
                return false;
            if (tab >= 0) {
                auto* tabs = page->findChild<QTabBar*>(QStringLiteral("classTabs"));
                if (!tabs)
                    return false;
                tabs->setCurrentIndex(tab);
            }
            return !testkit::shownTopToBottom<QWidget>(page, QString::fromLatin1(shown)).isEmpty();
        });
    }
    qsizetype shownCount(const char* name) const
    {
        QWidget* page = running->page();
        return page ? testkit::shownTopToBottom<QWidget>(page, QString::fromLatin1(name)).size() : -1;
    }

    // Presses the first shown button `name` of the page and confirms.
    bool deleteFirst(const char* name)
    {
        const auto buttons = testkit::shownTopToBottom<QPushButton>(running->page(), QString::fromLatin1(name));
        if (buttons.isEmpty())
            return false;
        buttons.first()->click();
        auto* question = testkit::shownDialog<ConfirmDialog>(app());
        if (!question)
            return false;
        child<QPushButton>(question, "confirmButton")->click();
        return true;
    }

    // The newest notice `text` that still offers its action, once there is one.
    Toast* undoNotice(const QString& text) const
    {
        Toast* found = nullptr;
        waitUntil([&] {
            for (Toast* toast : testkit::toasts(app())) {
                if (toast->text() == text && toast->hasAction() && !toast->isDismissing())
                    found = toast;
            }
            return found != nullptr;
        });
        return found;
    }
    static void pressUndo(Toast* notice)
    {
        auto* button = child<QPushButton>(notice, "toastAction");
        EXPECT_EQ(button->text(), QStringLiteral("Rückgängig"));
        button->click();
    }
    qsizetype noticesSaying(const QString& text) const { return testkit::toastTexts(app()).count(text); }

    std::optional<testkit::RunningApp> running;
    std::int64_t classId = 0;
    std::int64_t lea = 0;
    std::int64_t subjectId = 0;
    std::int64_t examId = 0;
};

TEST_F(DeletionUndoTest, EachDeletionComesBackFromItsNotice)
{
    struct Case {
        const char* name;
        QString location;
        int tab; // on the class screen; -1 for another screen
        const char* deleteButton;
        // What the page shown after the deletion lists: so many of them
        // after the deletion, one more after the undo.
        const char* row;
        qsizetype rowsLeft;
        QString notice;
    };
    const Case cases[] = {
        {"student", Routes::schoolClass(classId), 0, "deleteStudentButton", "studentRow", 1,
            QStringLiteral("Lea Adler gelöscht")},
        {"track", Routes::schoolClass(classId), 1, "deleteTrackButton", "trackRow", 1,
            QStringLiteral("Bereich „Schriftlich“ gelöscht")},
        {"subject", Routes::schoolClass(classId), 1, "deleteSubjectButton", "subjectCard", 1,
            QStringLiteral("Fach „Mathe“ gelöscht")},
        // The exam screen goes with its exam; the subject screen it leads
        // back to shows the exam again after the undo.
        {"exam", Routes::exam(classId, examId), -1, "deleteExamButton", "examRow", 0,
            QStringLiteral("Prüfung „Test 1“ gelöscht")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.location, c.tab, c.deleteButton));
        const QStringList before = dump();
        const qsizetype restoredBefore = noticesSaying(QStringLiteral("Wiederhergestellt"));

        ASSERT_TRUE(deleteFirst(c.deleteButton));
        Toast* notice = undoNotice(c.notice);
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(dump(), before);
        ASSERT_TRUE(waitUntil([&] { return shownCount(c.row) == c.rowsLeft; }));

        pressUndo(notice);
        EXPECT_TRUE(waitUntil([&] { return shownCount(c.row) == c.rowsLeft + 1; }));
        EXPECT_TRUE(
            waitUntil([&] { return noticesSaying(QStringLiteral("Wiederhergestellt")) == restoredBefore + 1; }));
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(DeletionUndoTest, OnceTheNoticeIsGoneNothingCanBeUndone)
{
    ToastHost::forWidget(app())->setActionLifetime(1);
    ASSERT_TRUE(open(Routes::schoolClass(classId), 0, "deleteStudentButton"));
    ASSERT_TRUE(deleteFirst("deleteStudentButton"));
    ASSERT_TRUE(waitUntil([&] { return noticesSaying(QStringLiteral("Lea Adler gelöscht")) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return noticesSaying(QStringLiteral("Lea Adler gelöscht")) == 0; }));
    const auto left = testkit::toasts(app());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](Toast* toast) { return toast->hasAction(); }));
    EXPECT_EQ(testkit::scalar(database(), "SELECT count(*) FROM students WHERE id = ?1", lea), 0);
    EXPECT_EQ(shownCount("studentRow"), 1);
}

TEST_F(DeletionUndoTest, AnUndoAfterTheClassWasDeletedFailsAndWritesNothing)
{
    ASSERT_TRUE(open(Routes::schoolClass(classId), 0, "deleteStudentButton"));
    ASSERT_TRUE(deleteFirst("deleteStudentButton"));
    Toast* notice = undoNotice(QStringLiteral("Lea Adler gelöscht"));
    ASSERT_NE(notice, nullptr);
    await(services().classRepository->remove(classId));
    const QStringList before = dump();

    pressUndo(notice);
    const QString error = errorSentence(ErrorKind::classGone);
    EXPECT_TRUE(waitUntil([&] {
        const auto shown = testkit::toasts(app());
        return std::any_of(shown.begin(), shown.end(), [](Toast* toast) { return toast->isError(); });
    }));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(noticesSaying(QStringLiteral("Wiederhergestellt")), 0);
    EXPECT_EQ(noticesSaying(error), 1);
}

} // namespace
} // namespace kladdora
