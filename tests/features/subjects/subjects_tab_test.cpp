// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "features/classes/class_screen.h"
#include "features/subjects/subjects_tab.h"
#include "l10n/app_localizations.h"
#include "testkit/await.h"
#include "testkit/class_data_env.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/prompt_text_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::day;
using testkit::scalar;

// The real program on a class "7a" with two students; each test adds the
// subjects it needs and opens the class screen's "Fächer" tab.
class SubjectsTabTest : public testing::Test {
protected:
    // Starts with a class and two students but no subjects. A test that wants subjects on the
    // first view adds them before it calls openTab.
    void SetUp() override
    {
        running.emplace([this](Services& s) {
            classId = await(s.classRepository->create(QStringLiteral("7a"), 2024));
            // Both students share the last name Arndt; students[0] is Anna and students[1] is Ben.
            for (const char* first : {"Anna", "Ben"})
                students.append(await(s.studentRepository->create(
                    classId, {QString::fromUtf8(first), QStringLiteral("Arndt"), QString::fromUtf8(first), {}})));
        });
        // Several tests check that a success leaves no notice, and one counts exactly one after a
        // failure. A notice that expired early would falsify both kinds of check.
        ToastHost::forWidget(app())->setLifetime(600000);
        // The focus and Tab key tests need an active window, because QApplication::focusWidget()
        // is tied to it.
        QApplication::setActiveWindow(app());
    }

    QWidget* app() const { return running->root.get(); }
    const Services& services() const { return running->services(); }
    AppDatabase& database() const { return *services().database; }
    // Writes made through this repository bypass the tab, so the tests also use it to play changes
    // that come from elsewhere in the program.
    SubjectRepository& subjects() const { return *services().subjectRepository; }

    // Returns the new id. New subjects go to the end of the list, so the order of the calls is the
    // order of the cards.
    std::int64_t addSubject(const QString& name) const { return await(subjects().createSubject(classId, name)); }
    std::int64_t addTrack(std::int64_t subjectId, const QString& name, double weight) const
    {
        return await(subjects().createTrack(subjectId, name, weight));
    }

    // Opens the class screen on "Fächer" and waits until the list shows
    // `cards` subjects.
    SubjectsTab* openTab(int cards)
    {
        running->router().go(Routes::schoolClass(classId));
        SubjectsTab* tab = nullptr;
        // Each poll starts again from the current page, since the class screen may not be up yet.
        // The expected number of cards ends the wait. The result is null if the tab was never
        // found.
        waitUntil([&] {
            auto* screen = qobject_cast<ClassScreen*>(running->page());
            auto* bar = screen ? screen->findChild<QTabBar*>(QStringLiteral("classTabs")) : nullptr;
            if (!bar)
                return false;
            // Index 1 is the "Fächer" tab. Repeating the call on later polls does no harm, as
            // QTabBar ignores an index that is already current.
            bar->setCurrentIndex(1);
            tab = screen->findChild<SubjectsTab*>(QStringLiteral("subjectsTab"));
            // The subject list has to exist as well as the count to match. Without that check
            // openTab(0) would be satisfied by a tab that has not built its list yet.
            return tab && tab->findChild<QWidget*>(QStringLiteral("subjectList")) && shownCards(tab).size() == cards;
        });
        return tab;
    }

    static QList<QFrame*> shownCards(const QWidget* tab)
    {
        return testkit::shownTopToBottom<QFrame>(tab, "subjectCard");
    }
    static QStringList cardNames(const QWidget* tab)
    {
        QStringList names;
        // Takes the full text and not the one drawn, so a name cut for lack of width still
        // compares equal.
        for (QFrame* card : shownCards(tab))
            names << testkit::child<ElidedLabel>(card, "subjectName")->fullText();
        return names;
    }
    static QList<QWidget*> trackRows(const QWidget* card)
    {
        return testkit::shownTopToBottom<QWidget>(card, "trackRow");
    }
    // One line per track from top to bottom, for example "Schriftlich: Gewichtung 1 · 33 %".
    // Comparing the whole list checks names, weights, shares and order at once.
    static QStringList trackTexts(const QWidget* card)
    {
        QStringList texts;
        for (QWidget* row : trackRows(card))
            texts << testkit::child<ElidedLabel>(row, "trackName")->fullText() + QStringLiteral(": ")
                    + testkit::child<QLabel>(row, "trackShare")->text();
        return texts;
    }
    static QPushButton* button(const QWidget* parent, const char* name)
    {
        // Only the card's or row's own buttons, not those of its track rows.
        for (QPushButton* found : parent->findChildren<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            return found;
        // Throwing makes googletest fail the test with the missing name, where a null pointer
        // would crash at the caller's click().
        throw std::runtime_error(std::string("no button named ") + name);
    }

    // A running total of changed rows for the connection. A single value says nothing; tests take
    // one before an action and compare it with one taken after.
    std::int64_t changes() const { return scalar(database(), "SELECT total_changes()"); }
    // Returns the integer a query yields, with `args` bound in order from ?1. It serves for any
    // such query, and the move test reads positions with it.
    template <typename... Args> std::int64_t count(const std::string& sql, const Args&... args) const
    {
        return scalar(database(), sql, args...);
    }
    QString trackName(std::int64_t trackId) const
    {
        return await(database().run([trackId](SqlContext& ctx) {
            Statement st = ctx.prepare("SELECT name FROM tracks WHERE id = ?1");
            st.bind(1, trackId);
            // A track that does not exist gives a null string, which differs from the names the
            // tests expect.
            return st.step() ? st.text(0) : QString();
        }));
    }
    double trackWeight(std::int64_t trackId) const
    {
        return await(database().run([trackId](SqlContext& ctx) {
            Statement st = ctx.prepare("SELECT weight FROM tracks WHERE id = ?1");
            st.bind(1, trackId);
            // -1 stands for a missing row. It cannot be mistaken for a weight these tests store,
            // as those are positive.
            return st.step() ? st.real(0) : -1.0;
        }));
    }

    std::optional<testkit::RunningApp> running;
    std::int64_t classId = 0;
    QList<std::int64_t> students;
};

TEST_F(SubjectsTabTest, AnEmptyClassAsksForItsFirstSubject)
{
    SubjectsTab* tab = openTab(0);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(testkit::child<QLabel>(tab, "noSubjectsText")->isVisible());
    EXPECT_EQ(
        testkit::child<QLabel>(tab, "noSubjectsText")->text(), QStringLiteral("Noch keine Fächer in dieser Klasse."));
    auto* add = testkit::child<QPushButton>(tab, "addSubjectButton");
    EXPECT_EQ(add->text(), QStringLiteral("Fach hinzufügen"));
    // The button stays at the top with the notice right below it.
    auto* empty = testkit::child<QLabel>(tab, "noSubjectsText");
    // The positions are right only once the layout has run, so they are polled. mapTo gives both
    // in the coordinates of the tab. The limits leave room for margins but would fail if the
    // button or the notice were centred in the tall empty area.
    EXPECT_TRUE(waitUntil([&] {
        return add->mapTo(tab, QPoint()).y() < 20 && empty->mapTo(tab, QPoint()).y() < add->height() + 60;
    })) << add->mapTo(tab, QPoint()).y()
        << " " << empty->mapTo(tab, QPoint()).y();

    // Cancelled: nothing is written.
    const auto before = changes();
    add->click();
    auto* prompt = testkit::shownDialog<PromptTextDialog>(app());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), QStringLiteral("Fach hinzufügen"));
    EXPECT_EQ(testkit::child<QLabel>(prompt, "promptLabel")->text(), QStringLiteral("Name des Fachs"));
    EXPECT_EQ(testkit::child<QLineEdit>(prompt, "promptInput")->placeholderText(), QStringLiteral("z. B. Mathematik"));
    EXPECT_EQ(testkit::child<QPushButton>(prompt, "confirmButton")->text(), QStringLiteral("Anlegen"));
    testkit::child<QPushButton>(prompt, "cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return !prompt->isVisible(); }));
    EXPECT_EQ(changes(), before);

    // A name with blanks around it, committed with Enter.
    add->click();
    // The second click opens another dialog, so the pointer and the input field are fetched anew.
    prompt = testkit::shownDialog<PromptTextDialog>(app());
    ASSERT_NE(prompt, nullptr);
    auto* input = testkit::child<QLineEdit>(prompt, "promptInput");
    input->setText(QStringLiteral("  Mathematik "));
    QTest::keyClick(input, Qt::Key_Return);
    // The card has to appear in the tab that is already open. Its name comes without the blanks,
    // and the query for the exact name then shows that they were not stored either.
    EXPECT_TRUE(waitUntil([&] { return cardNames(tab) == QStringList {QStringLiteral("Mathematik")}; }));
    EXPECT_EQ(count("SELECT count(*) FROM subjects WHERE name = 'Mathematik'"), 1);
    EXPECT_FALSE(testkit::child<QLabel>(tab, "noSubjectsText")->isVisible());

    // A new subject has no tracks yet: the hint stands in their place.
    QFrame* card = shownCards(tab).front();
    EXPECT_EQ(testkit::child<QLabel>(card, "tracksCaption")->text(), QStringLiteral("Bereiche"));
    EXPECT_TRUE(testkit::child<QLabel>(card, "noTracksText")->isVisible());
    EXPECT_EQ(testkit::child<QLabel>(card, "noTracksText")->text(),
        QStringLiteral("Noch keine Bereiche. Lege z. B. „Schriftlich“ und „Mündlich“ an, um Prüfungen einzutragen."));
    EXPECT_TRUE(trackRows(card).isEmpty());
    // No notice for a success.
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
}

TEST_F(SubjectsTabTest, SharesFollowTheWeightsOfTheSubjectsTracks)
{
    const auto math = addSubject(QStringLiteral("Mathe"));
    addTrack(math, QStringLiteral("Schriftlich"), 1);
    SubjectsTab* tab = openTab(1);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();
    // openTab waits for the number of cards, not for what is in them, so the track rows get a wait
    // of their own.
    EXPECT_TRUE(waitUntil([&] { return trackRows(card).size() == 1; }));
    EXPECT_EQ(trackTexts(card), QStringList {QStringLiteral("Schriftlich: Gewichtung 1 · 100 %")});
    EXPECT_FALSE(testkit::child<QLabel>(card, "noTracksText")->isVisible());

    // Each step adds a track through the dialog and shows every share anew.
    const struct {
        const char* name;
        const char* weight;
        QStringList shown;
    } steps[] = {
        {"Mündlich", "2", {"Schriftlich: Gewichtung 1 · 33 %", "Mündlich: Gewichtung 2 · 67 %"}},
        {"Tests", "0,5",
            {"Schriftlich: Gewichtung 1 · 29 %", "Mündlich: Gewichtung 2 · 57 %", "Tests: Gewichtung 0,5 · 14 %"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        button(card, "addTrackButton")->click();
        auto* dialog = testkit::shownDialog<QDialog>(app(), "trackDialog");
        ASSERT_NE(dialog, nullptr);
        testkit::child<QLineEdit>(dialog, "trackName")->setText(QString::fromUtf8(step.name));
        testkit::child<QLineEdit>(dialog, "trackWeight")->setText(QString::fromUtf8(step.weight));
        testkit::child<QPushButton>(dialog, "confirmButton")->click();
        // Compares the full list, so the rows of the older tracks have to change their shares too,
        // not just the new row appear.
        EXPECT_TRUE(waitUntil([&] { return trackTexts(card) == step.shown; }))
            << trackTexts(card).join(" | ").toStdString();
    }
    // Names that fit are shown whole, with the share right after them, once
    // the layout has placed the new rows.
    const auto fitsWhole = [](QWidget* row) {
        auto* name = testkit::child<ElidedLabel>(row, "trackName");
        return !name->isElided()
            && name->geometry().right() < testkit::child<QLabel>(row, "trackShare")->geometry().left();
    };
    EXPECT_TRUE(waitUntil([&] {
        const QList<QWidget*> rows = trackRows(card);
        return std::all_of(rows.begin(), rows.end(), fitsWhole);
    }));
    // Repeats the check row by row after the wait, so that a failure reports which name was cut or
    // which edges collided.
    for (QWidget* row : trackRows(card)) {
        auto* name = testkit::child<ElidedLabel>(row, "trackName");
        EXPECT_FALSE(name->isElided()) << name->fullText().toStdString();
        EXPECT_LT(name->geometry().right(), testkit::child<QLabel>(row, "trackShare")->geometry().left());
    }
    // Still the same card.
    EXPECT_EQ(shownCards(tab).front(), card);
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
}

TEST_F(SubjectsTabTest, TrackDialogRefusesBadInputAndWritesNothing)
{
    const auto math = addSubject(QStringLiteral("Mathe"));
    SubjectsTab* tab = openTab(1);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();
    button(card, "addTrackButton")->click();
    auto* dialog = testkit::shownDialog<AppDialog>(app(), "trackDialog");
    ASSERT_NE(dialog, nullptr);
    auto* name = testkit::child<QLineEdit>(dialog, "trackName");
    auto* weight = testkit::child<QLineEdit>(dialog, "trackWeight");
    // One label serves both messages. The loop below uses the same dialog throughout, so its text
    // has to change with each input.
    auto* error = testkit::child<QLabel>(dialog, "trackError");
    EXPECT_EQ(dialog->title(), QStringLiteral("Bereich hinzufügen"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Anlegen"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("z. B. Schriftlich"));
    EXPECT_EQ(weight->placeholderText(), QStringLiteral("z. B. 2"));
    EXPECT_TRUE(name->text().isEmpty());
    // A new track starts with weight 1, so a name alone is enough to confirm the dialog.
    EXPECT_EQ(weight->text(), QStringLiteral("1"));
    // The dialog is a window of its own, which offscreen is not made active:
    // its focus widget is what would have the focus.
    EXPECT_EQ(dialog->focusWidget(), name);
    EXPECT_FALSE(error->isVisible());

    const QString nameRequired = QStringLiteral("Bitte einen Namen eingeben.");
    const QString badWeight = QStringLiteral("Bitte eine positive Zahl als Gewichtung eingeben.");
    // Besides plain zero, negatives and letters, the list holds what a number parser might let
    // through. "Infinity", "inf" and "NaN" are read as values by many parsers, "1e400" lies beyond
    // the range of a double, and "1,5,2" has two decimal commas. A sum of weights with such a
    // value would give no usable shares.
    const struct {
        const char* name;
        const char* weight;
        const QString& error;
    } refused[] = {
        {"", "1", nameRequired},
        {"   ", "2", nameRequired},
        {"   ", "abc", nameRequired}, // the name is checked first
        {"Schriftlich", "0", badWeight},
        {"Schriftlich", "0,0", badWeight},
        {"Schriftlich", "-1", badWeight},
        {"Schriftlich", "abc", badWeight},
        {"Schriftlich", "Infinity", badWeight},
        {"Schriftlich", "inf", badWeight},
        {"Schriftlich", "NaN", badWeight},
        {"Schriftlich", "1e400", badWeight},
        {"Schriftlich", "", badWeight},
        {"Schriftlich", "1,5,2", badWeight},
    };
    // One reading for the whole table of inputs: a single write by any of them would change the
    // total.
    const auto before = changes();
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.weight);
        name->setText(QString::fromUtf8(c.name));
        weight->setText(QString::fromUtf8(c.weight));
        // Enter in the weight field confirms.
        weight->setFocus();
        QTest::keyClick(weight, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), c.error);
        // `error` refers to one of the two strings above, so its text also tells which field
        // should have the focus: the name for a missing name, else the weight.
        EXPECT_EQ(dialog->focusWidget(), c.error == nameRequired ? name : weight);
    }
    // Gives a write that was started in spite of the message time to reach the database before the
    // counts are read.
    settle(50);
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(count("SELECT count(*) FROM tracks"), 0);

    // Accepted: the trimmed name, a weight with a decimal comma.
    name->setText(QStringLiteral(" Mündlich  "));
    weight->setText(QStringLiteral(" 0,5 "));
    weight->setFocus();
    QTest::keyClick(weight, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return trackRows(card).size() == 1; }));
    // The subject has a single track, so its id can be found through the subject alone.
    const auto track = scalar(database(), "SELECT id FROM tracks WHERE subject_id = ?1", math);
    EXPECT_EQ(trackName(track), QStringLiteral("Mündlich"));
    // 0.5 has an exact binary form, so comparing the doubles for equality is sound here.
    EXPECT_EQ(trackWeight(track), 0.5);
    // The share is relative to the subject's own sum: 0,5 / 0,5 is 100 %, however small the
    // weight.
    EXPECT_EQ(trackTexts(card), QStringList {QStringLiteral("Mündlich: Gewichtung 0,5 · 100 %")});
}

TEST_F(SubjectsTabTest, EditingATrackStartsFromItsValues)
{
    const auto math = addSubject(QStringLiteral("Mathe"));
    // Equal weights make both shares 50 % at first, so the later 67 and 33 can come only from the
    // edit.
    const auto written = addTrack(math, QStringLiteral("Schriftlich"), 1.5);
    addTrack(math, QStringLiteral("Mündlich"), 1.5);
    SubjectsTab* tab = openTab(1);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();
    ASSERT_TRUE(waitUntil([&] { return trackRows(card).size() == 2; }));
    // The row is kept for the comparison at the end and is used to open the dialog both times.
    QWidget* row = trackRows(card).front();

    // Cancelled: nothing changes.
    const auto before = changes();
    button(row, "editTrackButton")->click();
    auto* dialog = testkit::shownDialog<AppDialog>(app(), "trackDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Bereich bearbeiten"));
    EXPECT_EQ(testkit::child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(testkit::child<QLineEdit>(dialog, "trackName")->text(), QStringLiteral("Schriftlich"));
    // The stored 1.5 is shown with a decimal comma, the form in which the user types it.
    EXPECT_EQ(testkit::child<QLineEdit>(dialog, "trackWeight")->text(), QStringLiteral("1,5"));
    testkit::child<QPushButton>(dialog, "cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(changes(), before);

    button(row, "editTrackButton")->click();
    dialog = testkit::shownDialog<AppDialog>(app(), "trackDialog");
    ASSERT_NE(dialog, nullptr);
    testkit::child<QLineEdit>(dialog, "trackName")->setText(QStringLiteral("Klassenarbeiten"));
    testkit::child<QLineEdit>(dialog, "trackWeight")->setText(QStringLiteral("3"));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();
    // The sum is now 3 + 1,5 = 4,5. That gives 3 / 4,5 = 67 % and 1,5 / 4,5 = 33 %, so the
    // untouched track changes its share as well.
    const QStringList expected {
        QStringLiteral("Klassenarbeiten: Gewichtung 3 · 67 %"), QStringLiteral("Mündlich: Gewichtung 1,5 · 33 %")};
    EXPECT_TRUE(waitUntil([&] { return trackTexts(card) == expected; }));
    // Read by the id from before the edit, so the name and weight were changed on the same record
    // and not stored as a new track.
    EXPECT_EQ(trackName(written), QStringLiteral("Klassenarbeiten"));
    EXPECT_EQ(trackWeight(written), 3.0);
    // Updated in place.
    EXPECT_EQ(trackRows(card).front(), row);
}

TEST_F(SubjectsTabTest, MoveButtonsAreDisabledAtTheEndsAndMoveInPlace)
{
    const auto a = addSubject(QStringLiteral("Deutsch"));
    const auto b = addSubject(QStringLiteral("Englisch"));
    const auto c = addSubject(QStringLiteral("Mathe"));
    const auto t1 = addTrack(a, QStringLiteral("Schriftlich"), 2);
    const auto t2 = addTrack(a, QStringLiteral("Mündlich"), 1);
    addTrack(b, QStringLiteral("Alles"), 1);
    SubjectsTab* tab = openTab(3);
    ASSERT_NE(tab, nullptr);

    // Enabled states: the first cannot go up, the last not down; a single
    // track neither.
    const auto enabled = [&](const QWidget* parent, const char* prefix) {
        return std::pair {button(parent, (std::string(prefix) + "UpButton").c_str())->isEnabled(),
            button(parent, (std::string(prefix) + "DownButton").c_str())->isEnabled()};
    };
    // Stays in the order of creation for the whole test: cards[0] is Deutsch, cards[1] is Englisch
    // and cards[2] is Mathe, wherever they stand on the screen later.
    QList<QFrame*> cards = shownCards(tab);
    ASSERT_EQ(cards.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return trackRows(cards[0]).size() == 2 && trackRows(cards[1]).size() == 1; }));
    EXPECT_EQ(enabled(cards[0], "subject"), std::pair(false, true));
    EXPECT_EQ(enabled(cards[1], "subject"), std::pair(true, true));
    EXPECT_EQ(enabled(cards[2], "subject"), std::pair(true, false));
    EXPECT_EQ(enabled(trackRows(cards[0])[0], "track"), std::pair(false, true));
    EXPECT_EQ(enabled(trackRows(cards[0])[1], "track"), std::pair(true, false));
    EXPECT_EQ(enabled(trackRows(cards[1])[0], "track"), std::pair(false, false));

    // The middle subject up: the same cards, in the new order, with the
    // enabled states following.
    QPushButton* up = button(cards[1], "subjectUpButton");
    up->setFocus();
    up->click();
    const QStringList moved {QStringLiteral("Englisch"), QStringLiteral("Deutsch"), QStringLiteral("Mathe")};
    EXPECT_TRUE(waitUntil([&] { return cardNames(tab) == moved; }));
    // The same three frames in another order. New cards with the same names would pass the check
    // of the names but not this one.
    EXPECT_EQ(shownCards(tab), (QList<QFrame*> {cards[1], cards[0], cards[2]}));
    EXPECT_EQ(enabled(cards[1], "subject"), std::pair(false, true));
    EXPECT_EQ(enabled(cards[0], "subject"), std::pair(true, true));
    // The positions count from 0 without gaps: Englisch takes 0, Deutsch drops to 1 and Mathe
    // keeps 2.
    EXPECT_EQ(count("SELECT position FROM subjects WHERE id = ?1", b), 0);
    EXPECT_EQ(count("SELECT position FROM subjects WHERE id = ?1", a), 1);
    EXPECT_EQ(count("SELECT position FROM subjects WHERE id = ?1", c), 2);

    // Down from the last place but one, and the second track up.
    button(cards[0], "subjectDownButton")->click();
    const QStringList movedAgain {QStringLiteral("Englisch"), QStringLiteral("Mathe"), QStringLiteral("Deutsch")};
    EXPECT_TRUE(waitUntil([&] { return cardNames(tab) == movedAgain; }));
    EXPECT_EQ(enabled(cards[0], "subject"), std::pair(true, false));

    // Held by pointer, so the wait that follows ends when this very row has become the first. Its
    // record then has position 0 and the other track position 1.
    QWidget* second = trackRows(cards[0])[1];
    button(second, "trackUpButton")->click();
    EXPECT_TRUE(waitUntil([&] { return trackRows(cards[0]).front() == second; }));
    EXPECT_EQ(count("SELECT position FROM tracks WHERE id = ?1", t2), 0);
    EXPECT_EQ(count("SELECT position FROM tracks WHERE id = ?1", t1), 1);
    EXPECT_EQ(enabled(second, "track"), std::pair(false, true));
    EXPECT_EQ(enabled(trackRows(cards[0])[1], "track"), std::pair(true, false));
    EXPECT_TRUE(testkit::toastTexts(app()).isEmpty());
}

TEST_F(SubjectsTabTest, TabFollowsTheOrderShownAfterAMove)
{
    addSubject(QStringLiteral("Deutsch"));
    addSubject(QStringLiteral("Englisch"));
    SubjectsTab* tab = openTab(2);
    ASSERT_NE(tab, nullptr);
    // Taken before the move: cards[1] is Englisch and stands at the top from the next lines on.
    QList<QFrame*> cards = shownCards(tab);
    button(cards[1], "subjectUpButton")->click();
    EXPECT_TRUE(waitUntil([&] { return shownCards(tab).front() == cards[1]; }));

    // From the add button, Tab reaches the top card (now Englisch) first.
    auto* add = testkit::child<QPushButton>(tab, "addSubjectButton");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(cards[1], "openSubjectButton"));
    // Past the top card's last control lies the next card.
    button(cards[1], "addTrackButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(cards[0], "openSubjectButton"));
}

TEST_F(SubjectsTabTest, ALongListShowsEveryCardWithItsEndsAndTabOrder)
{
    // More cards than the first frame shows: the rest follow it, and the list
    // ends as if it had been made at once.
    for (int i = 0; i < 12; ++i)
        addSubject(QStringLiteral("Fach %1").arg(i + 1));
    SubjectsTab* tab = openTab(12);
    ASSERT_NE(tab, nullptr);
    const QList<QFrame*> cards = shownCards(tab);
    EXPECT_EQ(cardNames(tab).back(), QStringLiteral("Fach 12"));
    // The ends of the finished list count, not those of a part of it: the eleventh card can still
    // go down, and only the twelfth cannot.
    EXPECT_FALSE(button(cards[0], "subjectUpButton")->isEnabled());
    EXPECT_TRUE(button(cards[10], "subjectDownButton")->isEnabled());
    EXPECT_FALSE(button(cards[11], "subjectDownButton")->isEnabled());

    // Crosses from the eleventh card to the twelfth, which checks that cards added late are linked
    // into the Tab order too.
    button(cards[10], "addTrackButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QPushButton* open = button(cards[11], "openSubjectButton");
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == open; }));
}

TEST_F(SubjectsTabTest, WritesElsewhereKeepFocusAndScrollPosition)
{
    QList<std::int64_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.append(addSubject(QStringLiteral("Fach %1").arg(i + 1)));
    SubjectsTab* tab = openTab(12);
    ASSERT_NE(tab, nullptr);
    auto* scroll = testkit::child<QScrollArea>(tab, "subjectScroll");
    // A range above zero means that the list is taller than its viewport; without that there would
    // be no scroll position to keep.
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    QFrame* tenth = shownCards(tab)[9];
    QPushButton* rename = button(tenth, "renameSubjectButton");
    rename->setFocus();
    // Scrolled down to the button, once the layout has placed it below the page.
    ASSERT_TRUE(waitUntil([&] {
        // Repeated on each poll, because the call can only scroll as far as the geometry known at
        // that moment allows.
        scroll->ensureWidgetVisible(rename);
        return scroll->verticalScrollBar()->value() > 0;
    }));
    // The reference for the last check, taken before the writes.
    const int position = scroll->verticalScrollBar()->value();

    // One write changes the first card and the other makes the tenth card taller by a row. Both go
    // past the tab, so its refresh has to leave the focus and the scroll position alone.
    await(subjects().renameSubject(ids[0], QStringLiteral("Biologie")));
    addTrack(ids[9], QStringLiteral("Schriftlich"), 1);
    EXPECT_TRUE(waitUntil(
        [&] { return cardNames(tab).front() == QStringLiteral("Biologie") && trackRows(tenth).size() == 1; }));
    // The focused button belongs to this card. If the refresh had replaced the card, the button
    // and its focus would be gone with it.
    EXPECT_EQ(shownCards(tab)[9], tenth);
    EXPECT_TRUE(rename->hasFocus());
    // The view stays where it was, also after the layout has placed the new row.
    EXPECT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() == position; }))
        << scroll->verticalScrollBar()->value();
}

TEST_F(SubjectsTabTest, RenameOpenAndDeleteOfASubject)
{
    // Mathe gets a track, an exam, a grade and a term grade, so each table the deletion has to
    // clear holds a row for it. Deutsch stays as the one that must survive.
    const auto math = addSubject(QStringLiteral("Mathe"));
    const auto other = addSubject(QStringLiteral("Deutsch"));
    const auto track = addTrack(math, QStringLiteral("Schriftlich"), 1);
    const auto exam = await(services().examRepository->create(track, day(2024, 10, 8), QStringLiteral("1")));
    await(services().examRepository->setGrade(exam, students[0], Grade(2)));
    await(services().examRepository->setTermGrade(classId, students[0], math, Term::midterm, 3));
    SubjectsTab* tab = openTab(2);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();

    button(card, "renameSubjectButton")->click();
    auto* prompt = testkit::shownDialog<PromptTextDialog>(app());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), QStringLiteral("Fach umbenennen"));
    EXPECT_EQ(testkit::child<QLabel>(prompt, "promptLabel")->text(), QStringLiteral("Name des Fachs"));
    EXPECT_EQ(testkit::child<QLineEdit>(prompt, "promptInput")->text(), QStringLiteral("Mathe"));
    EXPECT_EQ(testkit::child<QPushButton>(prompt, "confirmButton")->text(), QStringLiteral("Speichern"));
    // The blank at the end is dropped: the card has to read "Mathematik", and the question further
    // down quotes the same name.
    testkit::child<QLineEdit>(prompt, "promptInput")->setText(QStringLiteral("Mathematik "));
    testkit::child<QPushButton>(prompt, "confirmButton")->click();
    EXPECT_TRUE(waitUntil([&] { return cardNames(tab).front() == QStringLiteral("Mathematik"); }));
    EXPECT_EQ(shownCards(tab).front(), card);

    // Cancelled: everything stays.
    const auto before = changes();
    button(card, "deleteSubjectButton")->click();
    auto* question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Fach „Mathematik“ löschen?"));
    EXPECT_EQ(testkit::child<QLabel>(question, "confirmDescription")->text(),
        QStringLiteral("Alle Bereiche, Prüfungen, Noten und Zeugnisnoten dieses Fachs werden gelöscht."));
    EXPECT_EQ(testkit::child<QPushButton>(question, "confirmButton")->text(), QStringLiteral("Löschen"));
    testkit::child<QPushButton>(question, "cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return !question->isVisible(); }));
    // The dialog has closed, but a deletion set off by it could still be on its way; the pause
    // lets it show.
    settle(50);
    EXPECT_EQ(changes(), before);

    // Confirmed once: the subject goes with everything below it.
    button(card, "deleteSubjectButton")->click();
    question = testkit::shownDialog<ConfirmDialog>(app());
    ASSERT_NE(question, nullptr);
    testkit::child<QPushButton>(question, "confirmButton")->click();
    EXPECT_TRUE(waitUntil([&] { return cardNames(tab) == QStringList {QStringLiteral("Deutsch")}; }));
    // The ids were noted before the deletion, so each table can still be asked for rows that
    // belonged to the subject, even though their parents are gone.
    EXPECT_EQ(count("SELECT count(*) FROM subjects WHERE id = ?1", math), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tracks WHERE subject_id = ?1", math), 0);
    EXPECT_EQ(count("SELECT count(*) FROM exams WHERE id = ?1", exam), 0);
    EXPECT_EQ(count("SELECT count(*) FROM grade_entries WHERE exam_id = ?1", exam), 0);
    EXPECT_EQ(count("SELECT count(*) FROM term_grades WHERE subject_id = ?1", math), 0);
    EXPECT_EQ(count("SELECT count(*) FROM subjects WHERE id = ?1", other), 1);

    // "Öffnen" goes to the subject's screen.
    button(shownCards(tab).front(), "openSubjectButton")->click();
    EXPECT_EQ(running->router().location(), Routes::subject(classId, other));
}

TEST_F(SubjectsTabTest, DeletingATrackAsksFirst)
{
    const auto math = addSubject(QStringLiteral("Mathe"));
    const auto written = addTrack(math, QStringLiteral("Schriftlich"), 2);
    const auto oral = addTrack(math, QStringLiteral("Mündlich"), 1);
    const auto exam = await(services().examRepository->create(written, day(2024, 10, 8), QStringLiteral("1")));
    SubjectsTab* tab = openTab(1);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();
    ASSERT_TRUE(waitUntil([&] { return trackRows(card).size() == 2; }));

    // First the refusal, then the consent. The order matters, because the track has to be still
    // there for the second round.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        const auto before = changes();
        // The front row is looked up in each round and not kept, so the click goes to the row on
        // show at that time.
        button(trackRows(card).front(), "deleteTrackButton")->click();
        auto* question = testkit::shownDialog<ConfirmDialog>(app());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title(), QStringLiteral("Bereich „Schriftlich“ löschen?"));
        EXPECT_EQ(testkit::child<QLabel>(question, "confirmDescription")->text(),
            QStringLiteral("Alle Prüfungen und Noten dieses Bereichs werden gelöscht."));
        testkit::child<QPushButton>(question, confirmed ? "confirmButton" : "cancelButton")->click();
        // Only the refusal is checked inside the loop; what the confirmed deletion does is checked
        // after it.
        if (!confirmed) {
            EXPECT_TRUE(waitUntil([&] { return !question->isVisible(); }));
            settle(50);
            EXPECT_EQ(changes(), before);
        }
    }
    EXPECT_TRUE(waitUntil([&] { return trackRows(card).size() == 1; }));
    // Mündlich had 1 / 3, or 33 %. Once Schriftlich and its weight 2 are gone, it holds 1 / 1,
    // which is 100 %.
    EXPECT_EQ(trackTexts(card), QStringList {QStringLiteral("Mündlich: Gewichtung 1 · 100 %")});
    EXPECT_EQ(count("SELECT count(*) FROM tracks WHERE id = ?1", written), 0);
    EXPECT_EQ(count("SELECT count(*) FROM exams WHERE id = ?1", exam), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tracks WHERE id = ?1", oral), 1);
}

TEST_F(SubjectsTabTest, AFailedWriteShowsTheErrorNotice)
{
    const auto math = addSubject(QStringLiteral("Mathe"));
    addTrack(math, QStringLiteral("Schriftlich"), 1);
    SubjectsTab* tab = openTab(1);
    ASSERT_NE(tab, nullptr);
    QFrame* card = shownCards(tab).front();
    // Has to come after addTrack above, which inserts into the same table and would fail too.
    testkit::injectFault(database(), "BEFORE INSERT ON tracks");

    button(card, "addTrackButton")->click();
    auto* dialog = testkit::shownDialog<AppDialog>(app(), "trackDialog");
    ASSERT_NE(dialog, nullptr);
    // The weight keeps its default of 1. The input is therefore valid, and the dialog goes on to
    // the write that fails.
    testkit::child<QLineEdit>(dialog, "trackName")->setText(QStringLiteral("Mündlich"));
    testkit::child<QPushButton>(dialog, "confirmButton")->click();
    // The notice says in German that it did not work.
    EXPECT_TRUE(waitUntil([&] {
        // Exactly one notice is expected, so a failure reported twice would not pass.
        const QStringList texts = testkit::toastTexts(app());
        return texts.size() == 1
            && texts.front()
            == QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen.");
    })) << testkit::toastTexts(app()).join(" | ").toStdString();
    // The track from the setup is still the only one, in the table and on the card: a failed write
    // must not leave a row on the screen that was never stored.
    EXPECT_EQ(count("SELECT count(*) FROM tracks"), 1);
    EXPECT_EQ(trackRows(card).size(), 1);
}

} // namespace
} // namespace kladdora
