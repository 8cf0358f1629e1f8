// SPDX-License-Identifier: GPL-3.0-or-later
// A teacher's school year with the keyboard alone, through the real window:
// every step is reached with Tab, Shift+Tab, the arrows, Enter, Space,
// Escape and the documented shortcuts, the keys travel the window system's
// path to whatever window has the focus, and after every step the focus sits
// on a visible, enabled control of the window or of the open dialog, also
// after a dialog closed or a row was deleted. The file dialogs are the test
// kit's (native ones cannot be driven), but the keys open them.

#include "data/database/app_database.h"
#include "data/providers/services.h"
#include "testkit/await.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/qstring_printer.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/widget_helpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::scalar;
using testkit::text;

// What a focus stop is called: a tab bar's current tab, else a button's text,
// its accessible name, its tooltip, the label that names it, its placeholder.
QString labelOf(QWidget* widget)
{
    if (!widget)
        return {};
    if (auto* bar = qobject_cast<QTabBar*>(widget); bar && bar->currentIndex() >= 0)
        return bar->tabText(bar->currentIndex());
    // What the teacher sees on a button first: names add to whom it applies.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
        return button->text().remove(QLatin1Char('&'));
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (!widget->toolTip().isEmpty())
        return widget->toolTip();
    for (QLabel* label : widget->window()->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return label->text().remove(QLatin1Char('&'));
    }
    if (auto* input = qobject_cast<QLineEdit*>(widget); input && !input->placeholderText().isEmpty())
        return input->placeholderText();
    return widget->objectName();
}

// The student row that holds `widget`, by its accessible name.
QString rowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("studentRow"))
            return w->accessibleName();
    }
    return {};
}

QString describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    return QStringLiteral("%1 „%2“").arg(QString::fromLatin1(widget->metaObject()->className()), labelOf(widget));
}

// The offscreen platform has no window manager: when a dialog closes, no
// window gets the keyboard back. This does what a desktop's window manager
// does: the window on top (the dialog still open, else the main window)
// becomes active again. Which widget inside it gets the focus is the
// program's matter, and what the test checks.
class WindowManagerStandIn : public QObject {
public:
    explicit WindowManagerStandIn(QWidget* mainWindow)
        : mainWindow_(mainWindow)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide && widget && widget->isWindow() && widget != mainWindow_)
            QTimer::singleShot(0, this, [this] {
                if (QGuiApplication::focusWindow())
                    return;
                QWidget* top = QApplication::activeModalWidget();
                (top && top->isVisible() ? top : mainWindow_.data())->activateWindow();
            });
        return false;
    }

private:
    QPointer<QWidget> mainWindow_;
};

// The teacher at the keyboard, in front of the program's real window.
class Teacher {
public:
    explicit Teacher(testkit::RunningApp& app)
        : app_(app)
    {
    }

    QWidget* window() const { return app_.root.get(); }

    // The dialog on top, if one is open.
    static QDialog* openDialog()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // A key goes to the window that has the focus, as a keyboard's does.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* target = QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, modifiers);
    }

    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWindow* target = QGuiApplication::focusWindow();
            ASSERT_NE(target, nullptr) << "no window has the keyboard";
            const auto key = Qt::Key(c.isLetter() ? c.toUpper().unicode() : c.unicode());
            QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier);
        }
    }

    // Replaces the text of the focused input: select all, then type.
    void retype(const QString& text)
    {
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }

    // Presses Tab (or Shift+Tab) until the focus is on a stop that `wanted`
    // accepts; fails with the stops passed when `limit` presses do not get
    // there.
    bool tabUntil(
        const std::function<bool(QWidget*)>& wanted, const QString& what, bool backwards = false, int limit = 40)
    {
        // A screen that was just opened may still be loading: first the
        // stop has to be there.
        const bool shown = waitUntil([&] {
            QWidget* top = openDialog() ? openDialog() : window();
            const auto all = top->findChildren<QWidget*>();
            return std::any_of(
                all.begin(), all.end(), [&](QWidget* w) { return w->isVisible() && w->isEnabled() && wanted(w); });
        });
        if (!shown) {
            ADD_FAILURE() << "no focus stop " << what.toStdString() << " is shown";
            return false;
        }
        QStringList passed;
        for (int i = 0; i <= limit; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && wanted(focus))
                return true;
            passed << describe(focus);
            if (i == limit)
                break;
            press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            waitUntil([&] { return QApplication::focusWidget() != focus; }, 2000);
        }
        ADD_FAILURE() << "no focus stop " << what.toStdString() << " within " << limit
                      << " presses; passed: " << passed.join(QStringLiteral(", ")).toStdString();
        return false;
    }

    bool tabTo(const QString& label, int limit = 40)
    {
        return tabUntil(
            [&](QWidget* w) { return labelOf(w) == label; }, QStringLiteral("„%1“").arg(label), false, limit);
    }
    bool shiftTabTo(const QString& label, int limit = 40)
    {
        return tabUntil(
            [&](QWidget* w) { return labelOf(w) == label; }, QStringLiteral("„%1“").arg(label), true, limit);
    }

    // Waits for the focus to be on a visible, enabled control inside the
    // window or the dialog on top; says where it is otherwise.
    testing::AssertionResult focusIsSane()
    {
        const auto sane = [&] {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !focus->isVisible() || !focus->isEnabled())
                return false;
            QWidget* top = openDialog();
            return top ? top->isAncestorOf(focus) : window()->isAncestorOf(focus);
        };
        if (waitUntil(sane))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the focus is on " << describe(QApplication::focusWidget()).toStdString()
                                           << (openDialog() ? " while a dialog is open" : "");
    }

    // Waits until a control called `label` is shown, as the teacher waits
    // to see the screen change before she types into it.
    bool sees(const QString& label)
    {
        return waitUntil([&] {
            const auto all = window()->findChildren<QWidget*>();
            return std::any_of(
                all.begin(), all.end(), [&](QWidget* w) { return w->isVisible() && labelOf(w) == label; });
        });
    }

    // Waits until the focus is on the stop called `label`.
    testing::AssertionResult focusIsOn(const QString& label)
    {
        if (waitUntil([&] { return labelOf(QApplication::focusWidget()) == label; }) && focusIsSane())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the focus is on " << describe(QApplication::focusWidget()).toStdString()
                                           << ", not on „" << label.toStdString() << "“";
    }

    // Waits for a dialog titled `title` to be on top with the focus in it.
    QDialog* dialogOpens(const QString& title)
    {
        QDialog* found = nullptr;
        if (waitUntil([&] {
                found = openDialog();
                return found && found->windowTitle() == title && found->isAncestorOf(QApplication::focusWidget());
            }))
            return found;
        ADD_FAILURE() << "no dialog „" << title.toStdString()
                      << "“ with the focus in it; on top: " << (found ? found->windowTitle().toStdString() : "none")
                      << ", focus on " << describe(QApplication::focusWidget()).toStdString();
        return nullptr;
    }

    bool dialogCloses()
    {
        return waitUntil([&] { return openDialog() == nullptr; });
    }

private:
    testkit::RunningApp& app_;
};

class KeyboardSchoolYearTest : public testing::Test {
protected:
    void SetUp() override
    {
        ToastHost::forWidget(app.root.get())->setLifetime(600000);
        app.root->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == app.root->windowHandle(); }));
    }

    AppDatabase& database() const { return *app.services().database; }
    std::int64_t count(const char* sql) const { return scalar(database(), sql); }
    // Waits until the query's single number is `expected`.
    bool becomes(const char* sql, std::int64_t expected) const
    {
        return waitUntil([&] { return count(sql) == expected; });
    }

    testkit::RunningApp app;
    testkit::FileDialogsScope fileDialogs;
    WindowManagerStandIn windowManager {app.root.get()};
    Teacher teacher {app};
};

TEST_F(KeyboardSchoolYearTest, AWholeYearWithTheKeyboardAlone)
{
    // A new class from the start screen.
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Neue Klasse")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Neue Klasse")));
    teacher.type(QStringLiteral("7b"));
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Schuljahr")));
    teacher.press(Qt::Key_Down);
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.dialogCloses());
    ASSERT_TRUE(becomes("SELECT count(*) FROM school_classes WHERE name = '7b'", 1));
    EXPECT_TRUE(teacher.focusIsSane());

    // The class list, pasted into "Liste einfügen" and taken with Ctrl+Enter.
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Liste einfügen")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Liste einfügen")));
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Nachname;Vorname\nAdler;Anna\nBrandt;Ben\nCelik;Can\nDorn;Doris\nErnst;Emil\n"));
    teacher.press(Qt::Key_V, Qt::ControlModifier);
    teacher.press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(teacher.dialogCloses());
    ASSERT_TRUE(becomes("SELECT count(*) FROM students", 5));
    EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Liste einfügen")));

    // Two students are deleted from their rows, each time with the delete
    // button reached by Tab and "Löschen" by Tab and Enter. The focus goes
    // on to the same button of the next row (Ben's to Can's), else of the
    // previous one (Emil's, the last, to Doris's).
    const struct {
        QString row;
        QString title;
        QString heir;
    } deletions[] = {
        {QStringLiteral("Brandt, Ben"), QStringLiteral("Ben Brandt löschen?"), QStringLiteral("Celik, Can")},
        {QStringLiteral("Ernst, Emil"), QStringLiteral("Emil Ernst löschen?"), QStringLiteral("Dorn, Doris")},
    };
    for (const auto& deletion : deletions) {
        const auto deleteButtonOf = [](const QString& row) {
            return [row](QWidget* w) {
                return w && w->objectName() == QLatin1String("deleteStudentButton") && rowOf(w) == row;
            };
        };
        ASSERT_TRUE(teacher.tabUntil(deleteButtonOf(deletion.row), deletion.row + QStringLiteral(": delete")));
        teacher.press(Qt::Key_Space);
        ASSERT_TRUE(teacher.dialogOpens(deletion.title));
        ASSERT_TRUE(teacher.tabTo(QStringLiteral("Löschen"), 4));
        teacher.press(Qt::Key_Return);
        ASSERT_TRUE(teacher.dialogCloses());
        EXPECT_TRUE(waitUntil([&] { return deleteButtonOf(deletion.heir)(QApplication::focusWidget()); }))
            << describe(QApplication::focusWidget()).toStdString() << " after deleting " << deletion.row.toStdString();
        EXPECT_TRUE(teacher.focusIsSane());
    }
    ASSERT_TRUE(becomes("SELECT count(*) FROM students", 3));

    // A subject with two tracks on the tab "Fächer".
    ASSERT_TRUE(teacher.shiftTabTo(QStringLiteral("Schüler")));
    teacher.press(Qt::Key_Right);
    ASSERT_TRUE(teacher.focusIsOn(QStringLiteral("Fächer")));
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Fach hinzufügen")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Fach hinzufügen")));
    teacher.type(QStringLiteral("Mathematik"));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.dialogCloses());
    ASSERT_TRUE(becomes("SELECT count(*) FROM subjects WHERE name = 'Mathematik'", 1));
    EXPECT_TRUE(teacher.focusIsSane());
    const struct {
        QString name;
        QString weight;
    } tracks[]
        = {{QStringLiteral("Schriftlich"), QStringLiteral("2")}, {QStringLiteral("Mündlich"), QStringLiteral("1")}};
    for (const auto& track : tracks) {
        ASSERT_TRUE(teacher.tabTo(QStringLiteral("Bereich hinzufügen")));
        teacher.press(Qt::Key_Space);
        ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Bereich hinzufügen")));
        teacher.type(track.name);
        teacher.press(Qt::Key_Tab);
        teacher.retype(track.weight);
        teacher.press(Qt::Key_Return);
        ASSERT_TRUE(teacher.dialogCloses());
        EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Bereich hinzufügen")));
    }
    ASSERT_TRUE(becomes("SELECT count(*) FROM tracks", 2));
    EXPECT_EQ(text(database(), "SELECT group_concat(name || '=' || weight, ' ') FROM tracks ORDER BY position"),
        QStringLiteral("Schriftlich=2.0 Mündlich=1.0"));

    // An exam in the written track, from the subject's screen.
    ASSERT_TRUE(teacher.shiftTabTo(QStringLiteral("Öffnen")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Neue Prüfung")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Neue Prüfung")));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.dialogCloses());
    ASSERT_TRUE(becomes("SELECT count(*) FROM exams", 1));

    // A column of grades: the screen opens with the focus in the first row;
    // Enter and Tab go down, the arrows move between rows.
    ASSERT_TRUE(teacher.focusIsOn(QStringLiteral("Ergebnis von Anna Adler")));
    teacher.type(QStringLiteral("2"));
    teacher.press(Qt::Key_Return);
    teacher.type(QStringLiteral("3-"));
    teacher.press(Qt::Key_Tab);
    teacher.type(QStringLiteral("1+"));
    teacher.press(Qt::Key_Up);
    ASSERT_TRUE(becomes("SELECT count(*) FROM grade_entries", 3));
    EXPECT_EQ(text(database(),
                  "SELECT group_concat(result, ' ') FROM (SELECT s.last_name || '=' || g.grade || ':' || g.tendency "
                  "AS result FROM grade_entries g JOIN students s ON s.id = g.student_id ORDER BY s.last_name)"),
        QStringLiteral("Adler=2:0 Celik=3:1 Dorn=1:-1"));
    EXPECT_TRUE(teacher.focusIsSane());

    // The exam switches to points (20 in all), and the points are typed.
    // The switch is one stop: the arrows choose its segment.
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Direkt")));
    teacher.press(Qt::Key_Right);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Auf Punktebewertung umstellen?")));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.dialogCloses());
    ASSERT_TRUE(becomes("SELECT count(*) FROM exams WHERE mode = 'points' AND total_points = 20", 1));
    // The screen shows the points only after the write: the grading key
    // appears with them. Typing before that would go into the grade inputs
    // the switch replaces.
    ASSERT_TRUE(teacher.sees(QStringLiteral("Gesamtpunkte")));
    EXPECT_TRUE(teacher.focusIsSane());
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Ergebnis von Anna Adler")));
    teacher.type(QStringLiteral("19"));
    teacher.press(Qt::Key_Return);
    teacher.type(QStringLiteral("12,5"));
    teacher.press(Qt::Key_Return);
    teacher.type(QStringLiteral("7"));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(becomes("SELECT count(*) FROM grade_entries WHERE points IS NOT NULL", 3));
    EXPECT_EQ(
        text(database(),
            "SELECT group_concat(points || '=' || grade, ' ') FROM (SELECT * FROM grade_entries ORDER BY points)"),
        QStringLiteral("7.0=5 12.5=4 19.0=1"));

    // The grading key: grade 1 from 96 % on, so 19 of 20 points become a 2.
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Note 1 ab Prozent")));
    teacher.retype(QStringLiteral("96"));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(becomes("SELECT grade FROM grade_entries WHERE points = 19", 2));
    EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Note 1 ab Prozent")));

    // Anna's term grade on her page: back to the class by its button.
    ASSERT_TRUE(teacher.shiftTabTo(QStringLiteral("Mathematik")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("7b")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Fächer")));
    teacher.press(Qt::Key_Left);
    ASSERT_TRUE(teacher.focusIsOn(QStringLiteral("Schüler")));
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Adler, Anna")));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Jahresnote Mathematik")));
    teacher.press(Qt::Key_Down);
    ASSERT_TRUE(becomes("SELECT count(*) FROM term_grades WHERE term = 'finalTerm'", 1));
    EXPECT_TRUE(teacher.focusIsSane());

    // The overview, cell by cell with the arrows.
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("7b")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Schüler")));
    teacher.press(Qt::Key_Right);
    teacher.press(Qt::Key_Right);
    ASSERT_TRUE(teacher.focusIsOn(QStringLiteral("Übersicht")));
    ASSERT_TRUE(teacher.tabUntil(
        [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w) != nullptr; }, QStringLiteral("the table")));
    auto* table = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    teacher.press(Qt::Key_Down);
    teacher.press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return table->currentIndex().row() == 2; })) << table->currentIndex().row();
    teacher.press(Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return table->currentIndex().row() == 1; })) << table->currentIndex().row();
    EXPECT_TRUE(teacher.focusIsSane());

    // A look at the class's settings, left with Escape: nothing changes, and
    // the focus is back on the button that opened the dialog.
    ASSERT_TRUE(teacher.shiftTabTo(QStringLiteral("Bearbeiten")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Klasse bearbeiten")));
    teacher.type(QStringLiteral("x"));
    teacher.press(Qt::Key_Escape);
    ASSERT_TRUE(teacher.dialogCloses());
    EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Bearbeiten")));
    EXPECT_EQ(text(database(), "SELECT name FROM school_classes"), QStringLiteral("7b"));

    // The class report, saved as a PDF.
    const QString report = app.dir.file(QStringLiteral("Übersicht 7b.pdf"));
    fileDialogs->answer(report);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Bericht")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.dialogOpens(QStringLiteral("Bericht")));
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Als PDF speichern")));
    teacher.press(Qt::Key_Return);
    ASSERT_TRUE(teacher.dialogCloses());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(report).size() > 0; }));
    EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Bericht")));

    // A backup from the settings.
    const QString backup = app.dir.file(QStringLiteral("Sicherung.kladdora"));
    fileDialogs->answer(app.dir.file(QStringLiteral("Sicherung")));
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Einstellungen")));
    teacher.press(Qt::Key_Space);
    ASSERT_TRUE(teacher.tabTo(QStringLiteral("Sicherung exportieren")));
    teacher.press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(backup).size() > 0; }));
    EXPECT_TRUE(teacher.focusIsOn(QStringLiteral("Sicherung exportieren")));
}

} // namespace
} // namespace kladdora
