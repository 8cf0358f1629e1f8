// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the application offscreen on a temporary data directory, goes to a
// location and saves the window as a PNG:
//
//   screenshot [options] out.png
//   screenshot --help   lists the options
//
//   --location <path>   where to go once the data is open (default "/")
//   --empty             no classes (else a handful of realistic ones)
//   --collapsed         the sidebar in its narrow form
//   --dialog <mode>     a dialog open over the page: the class dialog with
//                       create | edit | duplicate (edit and duplicate take
//                       the class of the location, else the first class),
//                       or checkpoint, the dialog for a new checkpoint of the
//                       class of the location (else the first class)
//                       delete-class, the question before deleting the
//                       class of the location, or exam, the dialog for a
//                       new exam
//   --exam <mode>       on a class screen: go on to the class's first exam
//                       graded direct | points
//   --student           on a class screen: go on to the class's first student
//   --errors            on an exam screen: refused results in two rows
//   --left-invalid      on an exam screen: a refused result the teacher left
//                       with Tab (its message stays at the row)
//   --absent-undo       on an exam screen: "Abwesend" ticked on a row with a
//                       result, the notice offering "Rückgängig"
//   --exam-dialog <d>   on an exam screen, a dialog opened by its actions:
//                       edit | delete | to-points | to-direct | preset
//   --tab <tab>         on a class screen: students | subjects | overview
//   --students <d>      on the students tab, a dialog opened from it:
//                       new | edit (the first student, given a photo) |
//                       delete | list (the class list with a preview that
//                       holds a header, names and a refused line); or
//                       inactive, the list scrolled to a deactivated student;
//                       or deleted, the first student deleted and the notice
//                       that offers to take it back
//   --subject <which>   on a class screen: go on to the class's first
//                       subject (first), or to a new subject without tracks
//                       (no-tracks)
//   --subject-dialog <d>
//                       on the subjects tab, a dialog of the first subject:
//                       track (a new track) | edit-track | delete-subject
//   --report-dialog <screen>
//                       the report dialog, opened by the report button of
//                       the class screen (class) or of the exam screen
//                       (exam, together with --exam)
//   --settings <state>  with --location /settings: the data encrypted
//                       (encrypted) or a data set an import replaced
//                       (replaced)
//   --settings-dialog <d>
//                       on the settings screen, a dialog opened from it:
//                       password-set | password-change | password-remove
//                       (change and remove with --settings encrypted) |
//                       password-error (two different new passwords) |
//                       preset-new | preset-delete | import (the question
//                       before a backup replaces the data) | import-password
//                       (the password an encrypted backup asks for) |
//                       import-password-wrong (a wrong one typed) | restore
//                       and delete-replaced (with --settings replaced) |
//                       password-leftovers (with --settings replaced: a
//                       password set, then the question about the older data)
//   --term <term>       on the overview: midterm | finalTerm
//   --scroll-right      on the overview: scrolled to its right end
//   --locked            encrypt the data first: the unlock screen
//   --gate <state>      the data cannot be opened and a data set an import
//                       replaced is offered: locked-replaced (encrypted with
//                       a password nobody knows) | error-replaced (damaged)
//   --notice disk-full  an error notice: a new class that a full disk (a
//                       file-size limit) refused
//   --size <W>x<H>      window size in logical pixels (default 1280x720)
//   --font-scale <P>    the platform's default font made P percent as large
//                       before the theme takes it up (125: a teacher's 25 %
//                       larger system font)
//   --dpr <N>           device pixel ratio N (a high-density screen): the
//                       picture has N times the pixels
//   --focus-ring <w>    the keyboard focus, given as by Tab, on the page's
//                       first button | input | checkbox
//
//   --audit             also check the window and its dialogs for what a screen
//                       reader and the keyboard meet (names, reachability,
//                       Tab order); prints the findings and fails with them
//
//   screenshot --all DIR [--audit]
//
// writes every screen and dialog there is into DIR, one PNG each, by running
// this tool once per picture; the start, exam, overview and settings screens
// also at 125 % and 150 % font size and at device pixel ratio 2 (start-125,
// exam-points-150, overview-dpr2 …); with --audit every one of them is
// audited.
//
//   screenshot --reports DIR
//
// writes the three reports of the fixture's class 7b into DIR as PDF files:
// class-overview.pdf (the whole year), exam-results.pdf (the class's first
// exam graded in points) and student-report.pdf (its first student).
//
//   screenshot --large-reports DIR
//   screenshot --write-data DIR  writes the fixture's data directory (the
//                       classes every screenshot shows) to DIR, to try the
//                       real program on: XDG_DATA_HOME=X with DIR =
//                       X/net.vostrel/Kladdora
//
// writes the same three reports of the benchmarks' large class (35 students,
// 12 subjects, 432 exams) as large-class-overview.pdf and so on.
//
// Nothing outside the temporary directory is touched: data and preferences
// live there and are removed when the tool ends.

#include "app/gate/database_gate.h"
#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "app/shell/sidebar.h"
#include "data/backup/backup.h"
#include "data/providers/app_state.h"
#include "data/providers/average_decimals_setting.h"
#include "data/providers/data_providers.h"
#include "data/repositories/class_repository.h"
#include "data/repositories/preset_repository.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "features/checkpoints/checkpoint_flows.h"
#include "features/checkpoints/create_checkpoint_dialog.h"
#include "features/classes/class_dialog.h"
#include "features/classes/class_flows.h"
#include "features/exams/entry_list.h"
#include "features/exams/entry_row.h"
#include "features/exams/result_input.h"
#include "features/reports/report_builder.h"
#include "features/reports/report_dialog.h"
#include "features/reports/report_fonts.h"
#include "features/settings/password_dialog.h"
#include "features/settings/settings_screen.h"
#include "features/students/student_list.h"
#include "features/students/student_row.h"
#include "l10n/app_localizations.h"
#include "testkit/accessibility_audit.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/file_size_limit.h"
#include "testkit/fixture_data_dir.h"
#include "testkit/large_class_database.h"
#include "testkit/offscreen_application.h"
#include "testkit/temp_dir.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/framework/run_guarded.h"
#include "ui/shared/exam_dialog.h"
#include "ui/shared/incoming_password_dialog.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// What one run does: save one picture (the default), or one of the jobs
// that fill a directory.
enum class Job { picture, all, reports, largeReports, writeData };

struct Options {
    Job job = Job::picture;
    QString directory; // the directory a job other than `picture` fills
    QString location = QStringLiteral("/");
    bool empty = false;
    bool collapsed = false;
    QString dialog;
    QString tab;
    QString students;
    QString term;
    QString exam;
    bool student = false;
    bool errors = false;
    bool leftInvalid = false;
    bool absentUndo = false;
    QString examDialog;
    QString subject;
    QString subjectDialog;
    QString reportDialog;
    QString settings;
    QString settingsDialog;
    bool scrollRight = false;
    bool locked = false;
    QString gate;
    QString notice;
    QString focusRing;
    bool audit = false;
    std::optional<int> fontScale; // percent
    QByteArray scaleFactor; // the device pixel ratio as given
    QSize size {1280, 720};
    QString output;
};

// Every option: its name, the name of its value (none for a switch) and
// what it does. The comment at the top of this file says more.
struct OptionText {
    const char* name;
    const char* value;
    const char* description;
};

const OptionText kOptionTexts[] = {
    {"location", "path", "where to go once the data is open (default \"/\")"},
    {"empty", nullptr, "no classes (else a handful of realistic ones)"},
    {"collapsed", nullptr, "the sidebar in its narrow form"},
    {"dialog", "mode", "a dialog over the page: create | edit | duplicate | checkpoint | delete-class | exam"},
    {"exam", "mode", "on a class screen: go on to the class's first exam graded direct | points"},
    {"student", nullptr, "on a class screen: go on to the class's first student"},
    {"errors", nullptr, "on an exam screen: refused results in two rows"},
    {"left-invalid", nullptr, "on an exam screen: a refused result the teacher left with Tab"},
    {"absent-undo", nullptr, "on an exam screen: \"Abwesend\" ticked on a row with a result"},
    {"exam-dialog", "d", "on an exam screen, a dialog of its actions: edit | delete | to-points | to-direct | preset"},
    {"tab", "tab", "on a class screen: students | subjects | overview"},
    {"students", "d", "on the students tab: new | edit | delete | list | inactive | deleted"},
    {"subject", "which", "on a class screen: go on to the first subject (first) or a new one (no-tracks)"},
    {"subject-dialog", "d", "on the subjects tab, a dialog of the first subject: track | edit-track | delete-subject"},
    {"report-dialog", "screen", "the report dialog of the class screen (class) or of the exam screen (exam)"},
    {"settings", "state", "with --location /settings: the data encrypted | replaced"},
    {"settings-dialog", "d",
        "on the settings screen: password-set | password-change | password-remove | password-error | preset-new | "
        "preset-delete | import | import-password | import-password-wrong | restore | delete-replaced | "
        "password-leftovers"},
    {"term", "term", "on the overview: midterm | finalTerm"},
    {"scroll-right", nullptr, "on the overview: scrolled to its right end"},
    {"locked", nullptr, "encrypt the data first: the unlock screen"},
    {"gate", "state", "the data cannot be opened, replaced data is offered: locked-replaced | error-replaced"},
    {"notice", "disk-full", "an error notice: a new class that a full disk refused"},
    {"size", "WxH", "window size in logical pixels (default 1280x720)"},
    {"font-scale", "P", "the platform's default font made P percent as large"},
    {"dpr", "N", "device pixel ratio N: the picture has N times the pixels"},
    {"focus-ring", "w", "the keyboard focus, given as by Tab, on the page's first button | input | checkbox"},
    {"audit", nullptr, "also check the window and its dialogs for names, reachability and Tab order"},
    {"all", "DIR", "write every screen and dialog into DIR, one PNG each (each audited with --audit)"},
    {"reports", "DIR", "write the three reports of the fixture's class 7b into DIR as PDF files"},
    {"large-reports", "DIR", "write the three reports of the benchmarks' large class into DIR"},
    {"write-data", "DIR", "write the fixture's data directory to DIR, which must not exist"},
};

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Starts the application offscreen on a temporary data directory, "
                                                    "goes to a location and saves the window as a PNG."));
    parser.addHelpOption();
    for (const OptionText& text : kOptionTexts) {
        const QString name = QString::fromLatin1(text.name);
        const QString description = QString::fromLatin1(text.description);
        parser.addOption(text.value ? QCommandLineOption(name, description, QString::fromLatin1(text.value))
                                    : QCommandLineOption(name, description));
    }
    parser.addPositionalArgument(QStringLiteral("out.png"), QStringLiteral("the picture to write"));
}

// The usage and every option, as --help prints them. The options are read
// before the application exists, so Qt does not know the program's name:
// the first line is ours.
QString helpText()
{
    QCommandLineParser parser;
    describeOptions(parser);
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
        QStringLiteral(
            "Usage: screenshot [options] out.png\n"
            "       screenshot --all DIR [--audit] | --reports DIR | --large-reports DIR | --write-data DIR"));
    return text;
}

int usage(const char* message)
{
    std::fprintf(stderr, "screenshot: %s\n\n%s", message, qPrintable(helpText()));
    return 2;
}

// The window's picture with `dialog` over it, as a modal dialog appears:
// the page dimmed, the dialog centred with a soft shadow.
QImage composeDialog(const QImage& window, QWidget* dialog, qreal scale)
{
    QImage out = window;
    const QImage sheet = dialog->grab().toImage();
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF logical = QSizeF(out.size()) / scale;
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), logical), QColor(9, 9, 11, 90));

    const QSizeF dialogSize = QSizeF(sheet.size()) / sheet.devicePixelRatio();
    const QRectF box(
        QPointF((logical.width() - dialogSize.width()) / 2, (logical.height() - dialogSize.height()) / 2), dialogSize);
    for (int i = 12; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.adjusted(-i, -i + 6, i, i + 6), 8 + i, 8 + i);
        painter.fillPath(shadow, QColor(0, 0, 0, 4));
    }
    QPainterPath frame;
    frame.addRoundedRect(box, 8, 8);
    painter.setClipPath(frame);
    painter.drawImage(box, sheet);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0xE4, 0xE4, 0xE7), 1));
    painter.drawPath(frame);
    return out;
}

// Gives the keyboard focus, as Tab does, to the first shown control of the
// kind (button, input, checkbox) in the window's page.
bool giveFocus(QMainWindow* window, const QString& kind)
{
    QWidget* target = nullptr;
    const auto first = [&](auto* sample) {
        using Widget = std::remove_pointer_t<decltype(sample)>;
        for (Widget* widget : window->findChildren<Widget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
                && !widget->inherits("kladdora::NavItem"))
                return static_cast<QWidget*>(widget);
        }
        return static_cast<QWidget*>(nullptr);
    };
    if (kind == QLatin1String("button"))
        target = first(static_cast<QPushButton*>(nullptr));
    else if (kind == QLatin1String("input"))
        target = first(static_cast<QLineEdit*>(nullptr));
    else
        target = first(static_cast<QCheckBox*>(nullptr));
    if (!target)
        return false;
    target->setFocus(Qt::TabFocusReason);
    settle(150);
    return target->hasFocus();
}

// Where an audit rule does not apply, and why.
QList<testkit::AuditAllowance> auditAllowances()
{
    using Rule = testkit::AuditAllowance::Rule;
    return {
        {Rule::unreachable, QStringLiteral("toast"),
            QStringLiteral("a click anywhere on a notice closes it; its close button does the same from the keyboard")},
        {Rule::duplicate, QStringLiteral("startNewClassButton"),
            QStringLiteral("the start screen's button does the same as the sidebar's, and says so alike")},
        {Rule::duplicate, QStringLiteral("studentRow"),
            QStringLiteral("the fixture's class has two students named Henri Maier; their names are the data"),
            QStringLiteral("Henri")},
        {Rule::duplicate, QStringLiteral("entryRow"),
            QStringLiteral("the fixture's class has two students named Henri Maier; their names are the data"),
            QStringLiteral("Henri")},
    };
}

// Every screen and dialog: a file name and the options that show it. The
// class at "/classes/3" is the fully graded 7b of the fixture.
struct Shot {
    const char* name;
    QStringList options;
};

QList<Shot> allShots()
{
    const QString cls = QStringLiteral("/classes/3");
    const auto at = [](const QString& location, QStringList more = {}) {
        return QStringList {QStringLiteral("--location"), location} + more;
    };
    const QStringList narrow {QStringLiteral("--size"), QStringLiteral("900x720")};
    const QStringList overview {QStringLiteral("--tab"), QStringLiteral("overview")};
    // The whole settings column at once.
    const QStringList tall {QStringLiteral("--size"), QStringLiteral("1280x1500")};
    const auto settings = [](const char* state) { return QStringList {QStringLiteral("--settings"), state}; };
    const auto settingsDialog = [](const char* which) {
        return QStringList {QStringLiteral("--settings-dialog"), which};
    };
    return {
        {"start", at(QStringLiteral("/"))},
        {"start-empty", {QStringLiteral("--empty")}},
        {"notice-disk-full", at(QStringLiteral("/"), {QStringLiteral("--notice"), QStringLiteral("disk-full")})},
        {"settings", at(QStringLiteral("/settings"), tall)},
        {"settings-900", at(QStringLiteral("/settings"), narrow)},
        {"settings-encrypted", at(QStringLiteral("/settings"), tall + settings("encrypted"))},
        {"settings-replaced", at(QStringLiteral("/settings"), tall + settings("replaced"))},
        {"dialog-password-set", at(QStringLiteral("/settings"), settingsDialog("password-set"))},
        {"dialog-password-error", at(QStringLiteral("/settings"), settingsDialog("password-error"))},
        {"dialog-password-change",
            at(QStringLiteral("/settings"), settings("encrypted") + settingsDialog("password-change"))},
        {"dialog-password-remove",
            at(QStringLiteral("/settings"), settings("encrypted") + settingsDialog("password-remove"))},
        {"dialog-preset-new", at(QStringLiteral("/settings"), settingsDialog("preset-new"))},
        {"dialog-preset-delete", at(QStringLiteral("/settings"), settingsDialog("preset-delete"))},
        {"dialog-backup-import", at(QStringLiteral("/settings"), settingsDialog("import"))},
        {"dialog-restore-replaced", at(QStringLiteral("/settings"), settings("replaced") + settingsDialog("restore"))},
        {"dialog-import-password", at(QStringLiteral("/settings"), settingsDialog("import-password"))},
        {"dialog-import-password-wrong", at(QStringLiteral("/settings"), settingsDialog("import-password-wrong"))},
        {"dialog-delete-replaced",
            at(QStringLiteral("/settings"), settings("replaced") + settingsDialog("delete-replaced"))},
        {"dialog-password-leftovers",
            at(QStringLiteral("/settings"), settings("replaced") + settingsDialog("password-leftovers"))},
        {"unlock", {QStringLiteral("--locked")}},
        {"unlock-replaced", {QStringLiteral("--gate"), QStringLiteral("locked-replaced")}},
        {"gate-error-replaced", {QStringLiteral("--gate"), QStringLiteral("error-replaced")}},
        {"sidebar-collapsed", at(cls, {QStringLiteral("--collapsed")})},
        {"class-students", at(cls, {QStringLiteral("--tab"), QStringLiteral("students")})},
        {"class-students-900", at(cls, narrow + QStringList {QStringLiteral("--tab"), QStringLiteral("students")})},
        {"class-students-inactive",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("inactive")})},
        {"dialog-student-new",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("new")})},
        {"dialog-student-edit",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("edit")})},
        {"dialog-student-delete",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("delete")})},
        {"class-students-deleted",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("deleted")})},
        {"dialog-class-list",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("students"), QStringLiteral("--students"),
                    QStringLiteral("list")})},
        {"class-subjects", at(cls, {QStringLiteral("--tab"), QStringLiteral("subjects")})},
        {"class-overview-final", at(cls, overview)},
        {"class-overview-midterm",
            at(cls, overview + QStringList {QStringLiteral("--term"), QStringLiteral("midterm")})},
        {"class-overview-scrolled", at(cls, overview + QStringList {QStringLiteral("--scroll-right")})},
        {"class-900", at(cls, narrow)},
        {"class-overview-900", at(cls, overview + narrow)},
        {"class-overview-900-scrolled", at(cls, overview + narrow + QStringList {QStringLiteral("--scroll-right")})},
        {"class-missing", at(QStringLiteral("/classes/999"))},
        {"checkpoints", at(cls + QStringLiteral("/checkpoints"))},
        {"checkpoints-900", at(cls + QStringLiteral("/checkpoints"), narrow)},
        {"deleted-classes", at(QStringLiteral("/deleted-classes"))},
        {"dialog-class-create", at(QStringLiteral("/"), {QStringLiteral("--dialog"), QStringLiteral("create")})},
        {"dialog-class-edit", at(cls, {QStringLiteral("--dialog"), QStringLiteral("edit")})},
        {"dialog-class-duplicate", at(cls, {QStringLiteral("--dialog"), QStringLiteral("duplicate")})},
        {"dialog-class-delete", at(cls, {QStringLiteral("--dialog"), QStringLiteral("delete-class")})},
        {"dialog-exam", at(cls, {QStringLiteral("--dialog"), QStringLiteral("exam")})},
        {"exam-direct", at(cls, {QStringLiteral("--exam"), QStringLiteral("direct")})},
        {"exam-direct-errors",
            at(cls, {QStringLiteral("--exam"), QStringLiteral("direct"), QStringLiteral("--errors")})},
        {"exam-points", at(cls, {QStringLiteral("--exam"), QStringLiteral("points")})},
        {"exam-points-errors",
            at(cls, {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--errors")})},
        {"exam-direct-left-invalid",
            at(cls, {QStringLiteral("--exam"), QStringLiteral("direct"), QStringLiteral("--left-invalid")})},
        {"exam-points-absent-undo",
            at(cls, {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--absent-undo")})},
        {"exam-points-900", at(cls, narrow + QStringList {QStringLiteral("--exam"), QStringLiteral("points")})},
        {"student", at(cls, {QStringLiteral("--student")})},
        {"student-900", at(cls, narrow + QStringList {QStringLiteral("--student")})},
        {"student-missing", at(cls + QStringLiteral("/students/99999"))},
        {"exam-missing", at(cls + QStringLiteral("/exams/99999"))},
        {"dialog-exam-edit",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--exam-dialog"),
                    QStringLiteral("edit")})},
        {"dialog-exam-delete",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--exam-dialog"),
                    QStringLiteral("delete")})},
        {"dialog-exam-to-points",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("direct"), QStringLiteral("--exam-dialog"),
                    QStringLiteral("to-points")})},
        {"dialog-exam-to-direct",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--exam-dialog"),
                    QStringLiteral("to-direct")})},
        {"dialog-preset",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--exam-dialog"),
                    QStringLiteral("preset")})},
        {"dialog-report-class", at(cls, {QStringLiteral("--report-dialog"), QStringLiteral("class")})},
        {"dialog-report-exam",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--report-dialog"),
                    QStringLiteral("exam")})},
        {"dialog-checkpoint",
            at(cls + QStringLiteral("/checkpoints"), {QStringLiteral("--dialog"), QStringLiteral("checkpoint")})},
        {"subject", at(cls, {QStringLiteral("--subject"), QStringLiteral("first")})},
        {"subject-900", at(cls, narrow + QStringList {QStringLiteral("--subject"), QStringLiteral("first")})},
        {"subject-no-tracks", at(cls, {QStringLiteral("--subject"), QStringLiteral("no-tracks")})},
        {"subject-missing", at(cls + QStringLiteral("/subjects/99999"))},
        {"class-subjects-900", at(cls, narrow + QStringList {QStringLiteral("--tab"), QStringLiteral("subjects")})},
        {"dialog-track-new",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("subjects"), QStringLiteral("--subject-dialog"),
                    QStringLiteral("track")})},
        {"dialog-track-edit",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("subjects"), QStringLiteral("--subject-dialog"),
                    QStringLiteral("edit-track")})},
        {"dialog-subject-delete",
            at(cls,
                {QStringLiteral("--tab"), QStringLiteral("subjects"), QStringLiteral("--subject-dialog"),
                    QStringLiteral("delete-subject")})},
        {"focus-ring", at(QStringLiteral("/"), {QStringLiteral("--focus-ring"), QStringLiteral("button")})},
        {"focus-ring-input",
            at(cls,
                {QStringLiteral("--exam"), QStringLiteral("points"), QStringLiteral("--focus-ring"),
                    QStringLiteral("input")})},
    };
}

// The screens that show most kinds of text and control, also with a larger
// system font and on a high-density screen.
QList<Shot> variantShots()
{
    const QString cls = QStringLiteral("/classes/3");
    const QList<Shot> screens {
        {"start", {QStringLiteral("--location"), QStringLiteral("/")}},
        {"exam-points", {QStringLiteral("--location"), cls, QStringLiteral("--exam"), QStringLiteral("points")}},
        {"overview", {QStringLiteral("--location"), cls, QStringLiteral("--tab"), QStringLiteral("overview")}},
        {"settings",
            {QStringLiteral("--location"), QStringLiteral("/settings"), QStringLiteral("--size"),
                QStringLiteral("1280x1500")}},
    };
    const struct {
        const char* suffix;
        QStringList options;
    } variants[] = {
        {"-125", {QStringLiteral("--font-scale"), QStringLiteral("125")}},
        {"-150", {QStringLiteral("--font-scale"), QStringLiteral("150")}},
        {"-dpr2", {QStringLiteral("--dpr"), QStringLiteral("2")}},
    };
    // Names outlive this function: the shot list keeps them as text.
    static QList<QByteArray> names;
    QList<Shot> shots;
    for (const Shot& screen : screens) {
        for (const auto& variant : variants) {
            names.append(QByteArray(screen.name) + variant.suffix);
            shots.append({names.last().constData(), screen.options + variant.options});
        }
    }
    return shots;
}

// Runs this tool once per picture (auditing each with `audit`); answers the
// exit code.
int writeAll(const QString& directory, bool audit)
{
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "screenshot: cannot create %s\n", qPrintable(directory));
        return 1;
    }
    int failures = 0;
    for (const Shot& shot : allShots() + variantShots()) {
        const QString file = QDir(directory).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList auditing = audit ? QStringList {QStringLiteral("--audit")} : QStringList {};
        run.start(QCoreApplication::applicationFilePath(), shot.options + auditing + QStringList {file});
        if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::fprintf(stderr, "screenshot: %s failed\n", shot.name);
            ++failures;
            continue;
        }
        std::printf("wrote %s\n", qPrintable(file));
    }
    return failures == 0 ? 0 : 1;
}

// Writes the class overview (whole year), the results of the class's first
// exam graded in points and the report of its first student as PDF files
// named `prefix` + "class-overview.pdf" and so on; answers the exit code.
int writeReportFiles(const QString& directory, const QString& prefix, const GradebookPtr& book, int decimals)
{
    const Exam* pointsExam = nullptr;
    for (const Exam& exam : book->exams()) {
        if (exam.mode == GradingMode::points && !pointsExam)
            pointsExam = &exam;
    }
    if (!pointsExam) {
        std::fprintf(stderr, "screenshot: the class has no exam graded in points\n");
        return 1;
    }

    try {
        const ReportBuilder builder(book, ReportFonts::load(), AppLocalizations::of(), decimals);
        const std::pair<QString, std::unique_ptr<ReportDocument>> reports[] = {
            {QStringLiteral("class-overview.pdf"), builder.classOverview(Term::finalTerm)},
            {QStringLiteral("exam-results.pdf"), builder.examResults(*pointsExam)},
            {QStringLiteral("student-report.pdf"), builder.studentReport(book->students().front())},
        };
        for (const auto& [name, document] : reports) {
            const QString file = QDir(directory).filePath(prefix + name);
            QFile output(file);
            const QByteArray pdf = document->toPdf();
            if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size() || !output.flush()) {
                std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("wrote %s\n", qPrintable(file));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screenshot: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Writes the fixture's three reports into `directory`; answers the exit code.
int writeReports(const QString& directory)
{
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "screenshot: cannot create %s\n", qPrintable(directory));
        return 1;
    }
    const FixtureDataDir data;
    AppState state(Preferences::loadFile(data.preferencesFile()), data.paths());
    state.start();
    // The live values fail with "Database is not open" until the session has
    // opened the file.
    waitUntil([&] { return state.data().hasServices(); });
    auto* classes = state.data().classes();
    if (!waitUntil([&] { return !classes->value().isLoading(); }) || !classes->value().hasData()) {
        std::fprintf(stderr, "screenshot: the data did not open\n");
        return 1;
    }
    std::optional<std::int64_t> classId;
    for (const SchoolClass& schoolClass : classes->value().value()) {
        if (schoolClass.name == QLatin1String("7b"))
            classId = schoolClass.id;
    }
    if (!classId) {
        std::fprintf(stderr, "screenshot: the fixture has no class 7b\n");
        return 1;
    }
    auto* live = state.data().gradebook(*classId);
    waitUntil([&] { return !live->value().isLoading(); });
    const GradebookPtr book = live->value().hasData() ? live->value().value() : nullptr;
    if (!book || book->students().isEmpty()) {
        std::fprintf(stderr, "screenshot: the class 7b has no gradebook\n");
        return 1;
    }
    return writeReportFiles(directory, QString(), book, state.averageDecimals().value());
}

// Writes the three reports of the large class of the benchmarks, prefixed
// "large-", into `directory`; answers the exit code.
int writeLargeReports(const QString& directory)
{
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "screenshot: cannot create %s\n", qPrintable(directory));
        return 1;
    }
    const LargeClassDatabase large;
    return writeReportFiles(directory, QStringLiteral("large-"), Gradebook::build(large.capture()), 1);
}

// A data set an import replaced: a copy of the database below "replaced",
// made before the program opens the data.
bool addReplacedData(const AppPaths& paths)
{
    const QString directory = paths.replacedDir(QDateTime(QDate(2026, 12, 1), QTime(10, 15)));
    return QDir().mkpath(directory)
        && QFile::copy(paths.databaseFile(), QDir(directory).filePath(QString::fromLatin1(kDatabaseFileName)));
}

// The data as an import leaves it that cannot be opened: encrypted with a
// password nobody knows (locked-replaced), or damaged (error-replaced).
bool makeDeadEnd(const AppPaths& paths, const QString& gate)
{
    if (gate == QLatin1String("locked-replaced")) {
        static TempDir other;
        const QString encrypted = other.file(QStringLiteral("kladdora.sqlite"));
        makeEncryptedDatabase(encrypted, QStringLiteral("vergessen"));
        return QFile::remove(paths.databaseFile()) && QFile::copy(encrypted, paths.databaseFile());
    }
    QFile file(paths.databaseFile());
    return file.open(QIODevice::ReadWrite) && file.seek(16) && file.write(QByteArray(4080, '\0')) == 4080;
}

// Puts the settings screen into the state and opens the dialog the options
// ask for; false when that is not possible.
bool arrangeSettings(QMainWindow& window, QWidget* page, AppState& state, const Options& options, QWidget*& dialog)
{
    if (!qobject_cast<SettingsScreen*>(page))
        return false;
    if (options.settings == QLatin1String("encrypted")) {
        await(state.session().changePassword(QStringLiteral("geheim")));
        settle(250);
    }
    if (options.settings == QLatin1String("replaced"))
        settle(250); // the list is read in the background
    if (options.settingsDialog.isEmpty())
        return true;

    const auto click = [page](const char* name) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        if (button && button->isVisible())
            button->click();
        return button && button->isVisible();
    };
    const QString& which = options.settingsDialog;
    bool clicked = false;
    if (which == QLatin1String("password-set") || which == QLatin1String("password-error")) {
        clicked = click("setPasswordButton");
        if (clicked && which == QLatin1String("password-error")) {
            settle(100);
            auto* passwordDialog = window.findChild<PasswordDialog*>();
            if (!passwordDialog)
                return false;
            passwordDialog->findChild<QLineEdit*>(QStringLiteral("newPasswordInput"))
                ->setText(QStringLiteral("geheim"));
            passwordDialog->findChild<QLineEdit*>(QStringLiteral("repeatPasswordInput"))
                ->setText(QStringLiteral("geheim!"));
            passwordDialog->submit();
        }
    } else if (which == QLatin1String("password-change")) {
        clicked = click("changePasswordButton");
    } else if (which == QLatin1String("password-remove")) {
        clicked = click("removePasswordButton");
    } else if (which == QLatin1String("preset-new")) {
        clicked = click("newPresetButton");
    } else if (which == QLatin1String("preset-delete")) {
        await(state.data().services().presetRepository->create(
            QStringLiteral("Oberstufe"), {0.875, 0.75, 0.6, 0.45, 0.2}));
        settle(250);
        const auto rows = page->findChildren<QWidget*>(QStringLiteral("presetRow"));
        for (QWidget* row : rows) {
            auto* name = row->findChild<QLabel*>(QStringLiteral("presetRowName"));
            if (name && name->text() == QLatin1String("Oberstufe")) {
                row->findChild<QPushButton*>(QStringLiteral("deletePresetButton"))->click();
                clicked = true;
            }
        }
    } else if (which == QLatin1String("import") || which == QLatin1String("import-password")
        || which == QLatin1String("import-password-wrong")) {
        // A backup of the data as it is, chosen through stand-in file dialogs;
        // with a password first, so that the import asks for it.
        if (which != QLatin1String("import"))
            await(state.session().changePassword(QStringLiteral("geheim")));
        static TempDir backups;
        const QString file = backups.file(QStringLiteral("Kladdora-2026-12-01.kladdora"));
        await(exportBackup(state.session().database(), state.paths(), file));
        static const auto dialogs = std::make_shared<testkit::FakeFileDialogs>();
        dialogs->answer(file);
        setFileDialogs(dialogs);
        clicked = click("importBackupButton");
        if (clicked && which == QLatin1String("import-password-wrong")) {
            settle(300);
            auto* ask = window.findChild<IncomingPasswordDialog*>();
            if (!ask)
                return false;
            ask->findChild<QLineEdit*>(QStringLiteral("incomingPasswordInput"))->setText(QStringLiteral("falsch"));
            ask->submit();
            waitUntil([ask] { return ask->findChild<QLabel*>(QStringLiteral("incomingPasswordError"))->isVisible(); });
        }
    } else if (which == QLatin1String("restore")) {
        clicked = click("restoreReplacedButton");
    } else if (which == QLatin1String("delete-replaced")) {
        clicked = click("deleteReplacedButton");
    } else if (which == QLatin1String("password-leftovers")) {
        clicked = click("setPasswordButton");
        settle(100);
        auto* passwordDialog = window.findChild<PasswordDialog*>();
        if (!clicked || !passwordDialog)
            return false;
        passwordDialog->findChild<QLineEdit*>(QStringLiteral("newPasswordInput"))->setText(QStringLiteral("geheim"));
        passwordDialog->findChild<QLineEdit*>(QStringLiteral("repeatPasswordInput"))->setText(QStringLiteral("geheim"));
        passwordDialog->submit();
        // The question comes once the data is encrypted and the sets are read.
        waitUntil([&] { return window.findChild<ConfirmDialog*>() != nullptr; });
    }
    if (!clicked)
        return false;
    settle(400);
    dialog = window.findChild<ConfirmDialog*>();
    if (!dialog)
        dialog = window.findChild<AppDialog*>();
    return dialog != nullptr;
}

// Opens the report dialog from the report button of the class screen or the
// exam screen; answers the dialog, or null when the button is not there.
QWidget* openReportDialog(QMainWindow& window, QWidget* page, const Options& options)
{
    const char* name = options.reportDialog == QLatin1String("class") ? "classReportButton" : "examReportButton";
    auto* button = page ? page->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    if (!button || !button->isEnabled())
        return nullptr;
    button->click();
    settle(250);
    return window.findChild<ReportDialog*>();
}

// Shows the class screen's tab, the overview's term and scroll position the
// options ask for.
bool arrangeClassScreen(QWidget* page, const Options& options)
{
    if (!options.tab.isEmpty()) {
        const QStringList tabs {QStringLiteral("students"), QStringLiteral("subjects"), QStringLiteral("overview")};
        auto* bar = page->findChild<QTabBar*>(QStringLiteral("classTabs"));
        if (!bar || !tabs.contains(options.tab))
            return false;
        bar->setCurrentIndex(int(tabs.indexOf(options.tab)));
        settle(250);
    }
    if (!options.term.isEmpty()) {
        auto* terms = page->findChild<QComboBox*>(QStringLiteral("termSelection"));
        if (!terms)
            return false;
        terms->setCurrentText(
            options.term == QLatin1String("midterm") ? QStringLiteral("Halbjahr") : QStringLiteral("Jahresende"));
        settle(100);
    }
    if (options.scrollRight) {
        auto* grid = page->findChild<QAbstractScrollArea*>(QStringLiteral("overviewGrid"));
        if (!grid)
            return false;
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        settle(100);
    }
    return true;
}

// A stand-in for a student's photo: a sunny landscape behind a head and
// shoulders.
QByteArray portrait()
{
    QImage image(480, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x7D, 0xB9, 0xE8));
    sky.setColorAt(1, QColor(0xD6, 0xEC, 0xF7));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.drawEllipse(QPointF(390, 90), 46, 46);
    p.setBrush(QColor(0x7C, 0xB3, 0x42));
    p.drawEllipse(QRectF(-120, 330, 720, 320));
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    p.drawEllipse(QRectF(110, 330, 260, 240));
    p.setBrush(QColor(0xF1, 0xC2, 0x9B));
    p.drawEllipse(QRectF(165, 150, 150, 180));
    p.setBrush(QColor(0x6D, 0x4C, 0x41));
    p.drawChord(QRectF(158, 138, 164, 130), 0, 180 * 16);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Opens the students tab's dialog the options ask for and answers it (null
// for none), or scrolls its list; false when the options do not fit.
bool arrangeStudentsTab(QMainWindow& window, QWidget* page, AppState& state, const Options& options, QWidget*& dialog)
{
    auto* list = page ? page->findChild<StudentList*>(QStringLiteral("studentList")) : nullptr;
    if (!list || list->rows().isEmpty())
        return false;
    StudentRow* first = list->rows().first();
    if (options.students == QLatin1String("inactive")) {
        for (StudentRow* row : list->rows()) {
            if (!row->student().active) {
                list->findChild<QScrollArea*>(QStringLiteral("studentScroll"))->ensureWidgetVisible(row, 0, 120);
                settle(100);
                return true;
            }
        }
        return false;
    }
    if (options.students == QLatin1String("new")) {
        list->findChild<QPushButton*>(QStringLiteral("addStudentButton"))->click();
    } else if (options.students == QLatin1String("edit")) {
        Student student = first->student();
        student.picture = await(state.data().pictureStore().import(portrait()));
        await(state.data().services().studentRepository->update(
            student.id, {student.firstName, student.lastName, student.avatarSeed, student.picture}));
        waitUntil([&] { return first->student().picture == student.picture; });
        first->findChild<QPushButton*>(QStringLiteral("editStudentButton"))->click();
    } else if (options.students == QLatin1String("delete")) {
        first->findChild<QPushButton*>(QStringLiteral("deleteStudentButton"))->click();
    } else if (options.students == QLatin1String("deleted")) {
        // Confirmed: the notice that offers to take the deletion back.
        first->findChild<QPushButton*>(QStringLiteral("deleteStudentButton"))->click();
        settle(250);
        auto* question = window.findChild<ConfirmDialog*>();
        if (!question)
            return false;
        question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        const bool shown = waitUntil([&] {
            ToastHost* host = ToastHost::find(&window);
            return host && !host->toasts().isEmpty() && host->toasts().last()->hasAction();
        });
        settle(500);
        return shown;
    } else if (options.students == QLatin1String("list")) {
        list->findChild<QPushButton*>(QStringLiteral("importListButton"))->click();
        settle(100);
        auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("classListText"));
        if (!text)
            return false;
        text->setPlainText(QStringLiteral("Nachname;Vorname;Geburtsdatum\nBäcker;Jörg;03.05.2012\n"
                                          "Müller-Lüdenscheidt;Anna-Lena;17.11.2011\nvan der Berg;Jan;01.02.2012\n"
                                          "Weiß;;09.09.2011\nÖzdemir;Elif;21.06.2012\n"));
    } else {
        return false;
    }
    settle(250);
    dialog = window.findChild<AppDialog*>();
    return dialog != nullptr;
}

// The location of the class's first exam graded in `mode`.
std::optional<QString> firstExam(AppState& state, const QString& location, const QString& mode)
{
    const auto classId = classIdFromPath(location);
    if (!classId)
        return std::nullopt;
    auto* book = state.data().gradebook(*classId);
    waitUntil([&] { return !book->value().isLoading(); });
    if (!book->value().hasData() || !book->value().value())
        return std::nullopt;
    const GradingMode wanted = mode == QLatin1String("points") ? GradingMode::points : GradingMode::direct;
    for (const Exam& exam : book->value().value()->exams()) {
        if (exam.mode == wanted)
            return Routes::exam(*classId, exam.id);
    }
    return std::nullopt;
}

// The location of the class's first student.
std::optional<QString> firstStudent(AppState& state, const QString& location)
{
    const auto classId = classIdFromPath(location);
    if (!classId)
        return std::nullopt;
    auto* book = state.data().gradebook(*classId);
    waitUntil([&] { return !book->value().isLoading(); });
    if (!book->value().hasData() || !book->value().value() || book->value().value()->students().isEmpty())
        return std::nullopt;
    return Routes::student(*classId, book->value().value()->students().front().id);
}

// The location of the class's first subject, or of a new subject without
// tracks ("Kunst") made for the picture.
std::optional<QString> chosenSubject(AppState& state, const QString& location, const QString& which)
{
    const auto classId = classIdFromPath(location);
    if (!classId)
        return std::nullopt;
    if (which == QLatin1String("no-tracks")) {
        const auto id
            = await(state.data().services().subjectRepository->createSubject(*classId, QStringLiteral("Kunst")));
        return Routes::subject(*classId, id);
    }
    auto* book = state.data().gradebook(*classId);
    waitUntil([&] { return !book->value().isLoading(); });
    if (!book->value().hasData() || !book->value().value() || book->value().value()->subjects().isEmpty())
        return std::nullopt;
    return Routes::subject(*classId, book->value().value()->subjects().front().id);
}

// Opens a dialog of the subjects tab's first subject as asked; answers
// whether its button was there.
bool arrangeSubjectsTab(QWidget* page, const Options& options)
{
    if (options.subjectDialog.isEmpty())
        return true;
    auto* card = page ? page->findChild<QWidget*>(QStringLiteral("subjectCard")) : nullptr;
    if (!card)
        return false;
    QWidget* owner = card;
    const char* name = nullptr;
    if (options.subjectDialog == QLatin1String("track")) {
        name = "addTrackButton";
    } else if (options.subjectDialog == QLatin1String("edit-track")) {
        owner = card->findChild<QWidget*>(QStringLiteral("trackRow"));
        name = "editTrackButton";
    } else if (options.subjectDialog == QLatin1String("delete-subject")) {
        name = "deleteSubjectButton";
    }
    auto* button = owner && name ? owner->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    if (!button)
        return false;
    button->click();
    return true;
}

// Shows refused results and opens the exam screen's dialogs as asked.
bool arrangeExamScreen(QWidget* page, const Options& options)
{
    if (!options.errors && !options.leftInvalid && !options.absentUndo && options.examDialog.isEmpty())
        return true;
    auto* list = page ? page->findChild<EntryList*>(QStringLiteral("entryList")) : nullptr;
    if (!list || list->rows().size() < 4)
        return false;
    if (options.errors) {
        const bool points = list->rows().front()->input()->placeholderText() == QStringLiteral("–");
        list->rows()[1]->input()->setText(points ? QStringLiteral("12,3") : QStringLiteral("7"));
        list->rows()[1]->commit();
        list->rows()[3]->input()->setText(points ? QStringLiteral("99") : QStringLiteral("2++"));
        list->rows()[3]->commit();
        list->rows()[3]->input()->setFocus();
        settle(100);
    }
    if (options.leftInvalid) {
        ResultInput* refused = list->rows()[2]->input();
        refused->setFocus();
        refused->selectAll();
        QTest::keyClicks(refused, QStringLiteral("2++"));
        QTest::keyClick(refused, Qt::Key_Tab);
        settle(200);
    }
    if (options.absentUndo) {
        // The second row holds a result in the fixture's class.
        list->rows()[1]->findChild<QCheckBox*>(QStringLiteral("absentBox"))->click();
        settle(1500);
    }
    const QHash<QString, const char*> buttons {
        {QStringLiteral("edit"), "editExamButton"},
        {QStringLiteral("delete"), "deleteExamButton"},
        {QStringLiteral("to-points"), "pointsSegment"},
        {QStringLiteral("to-direct"), "directSegment"},
        {QStringLiteral("preset"), "savePresetButton"},
    };
    if (!options.examDialog.isEmpty()) {
        auto* button = buttons.contains(options.examDialog)
            ? page->findChild<QPushButton*>(QLatin1String(buttons.value(options.examDialog)))
            : nullptr;
        if (!button)
            return false;
        button->click();
    }
    return true;
}

} // namespace

// Copies the fixture's data directory to `directory` (which must not exist).
int writeData(const QString& directory)
{
    if (QFileInfo::exists(directory)) {
        std::fprintf(stderr, "screenshot: %s exists already\n", qPrintable(directory));
        return 1;
    }
    const FixtureDataDir fixture;
    const QString source = fixture.paths().dataDirectory;
    QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(directory).filePath(QDir(source).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    std::printf("wrote %s\n", qPrintable(directory));
    return 0;
}

namespace {

// The exit code when a step of the run fails (the step has said why); none
// when the run goes on.
using Stop = std::optional<int>;

// The options of `arguments` (the program's name first), checked; or the
// exit code when they only ask for help (0) or are wrong (2, with the reason
// and the usage on stderr).
std::variant<Options, int> parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(arguments))
        return usage(qPrintable(parser.errorText()));
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(helpText()));
        return 0;
    }
    const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
    const auto oneOf = [](const QString& text, std::initializer_list<const char*> allowed) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const char* one) { return text == QLatin1String(one); });
    };

    Options options;
    const struct {
        const char* name;
        Job job;
        const char* refusal;
    } jobs[] = {
        {"all", Job::all, "--all takes a directory"},
        {"reports", Job::reports, "--reports takes a directory"},
        {"write-data", Job::writeData, "--write-data takes a directory"},
        {"large-reports", Job::largeReports, "--large-reports takes a directory"},
    };
    for (const auto& job : jobs) {
        if (options.job != Job::picture || !isSet(job.name))
            continue;
        options.job = job.job;
        options.directory = value(job.name);
        if (options.directory.isEmpty())
            return usage(job.refusal);
    }

    if (isSet("location"))
        options.location = value("location");
    options.empty = isSet("empty");
    options.collapsed = isSet("collapsed");
    options.dialog = value("dialog");
    if (isSet("dialog")
        && !oneOf(options.dialog, {"create", "edit", "duplicate", "checkpoint", "delete-class", "exam"}))
        return usage("--dialog takes create, edit, duplicate, checkpoint, delete-class or exam");
    options.reportDialog = value("report-dialog");
    if (isSet("report-dialog") && !oneOf(options.reportDialog, {"class", "exam"}))
        return usage("--report-dialog takes class or exam");
    options.settings = value("settings");
    if (isSet("settings") && !oneOf(options.settings, {"encrypted", "replaced"}))
        return usage("--settings takes encrypted or replaced");
    options.settingsDialog = value("settings-dialog");
    options.tab = value("tab");
    options.students = value("students");
    options.term = value("term");
    options.exam = value("exam");
    if (isSet("exam") && !oneOf(options.exam, {"direct", "points"}))
        return usage("--exam takes direct or points");
    options.student = isSet("student");
    options.errors = isSet("errors");
    options.leftInvalid = isSet("left-invalid");
    options.absentUndo = isSet("absent-undo");
    options.examDialog = value("exam-dialog");
    options.subject = value("subject");
    if (isSet("subject") && !oneOf(options.subject, {"first", "no-tracks"}))
        return usage("--subject takes first or no-tracks");
    options.subjectDialog = value("subject-dialog");
    options.scrollRight = isSet("scroll-right");
    options.locked = isSet("locked");
    options.gate = value("gate");
    if (isSet("gate") && !oneOf(options.gate, {"locked-replaced", "error-replaced"}))
        return usage("--gate takes locked-replaced or error-replaced");
    options.notice = value("notice");
    if (isSet("notice") && !oneOf(options.notice, {"disk-full"}))
        return usage("--notice takes disk-full");
    if (isSet("font-scale")) {
        const int percent = value("font-scale").toInt();
        if (percent < 50 || percent > 400)
            return usage("--font-scale takes a percentage from 50 to 400");
        options.fontScale = percent;
    }
    if (isSet("dpr")) {
        if (value("dpr").toDouble() <= 0)
            return usage("--dpr takes a positive number");
        options.scaleFactor = value("dpr").toLocal8Bit();
    }
    options.focusRing = value("focus-ring");
    if (isSet("focus-ring") && !oneOf(options.focusRing, {"button", "input", "checkbox"}))
        return usage("--focus-ring takes button, input or checkbox");
    options.audit = isSet("audit");
    if (isSet("size")) {
        const QStringList parts = value("size").split(QLatin1Char('x'));
        if (parts.size() != 2 || parts[0].toInt() <= 0 || parts[1].toInt() <= 0)
            return usage("--size takes WxH");
        options.size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    if (!parser.positionalArguments().isEmpty())
        options.output = parser.positionalArguments().last();
    if (options.job == Job::picture && options.output.isEmpty())
        return usage("no output file");
    return options;
}

// The application of the run. The device pixel ratio is fixed when the
// application starts (the offscreen platform takes it from the scale
// factor); the font is scaled before the theme reads the platform's font.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv, const Options& options)
{
    if (!options.scaleFactor.isEmpty())
        qputenv("QT_SCALE_FACTOR", options.scaleFactor);
    auto application = makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraScreenshots"));
    if (options.fontScale) {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(font.pointSizeF() * *options.fontScale / 100.0);
        QGuiApplication::setFont(font);
    }
    return application;
}

// Runs a job that fills a directory; answers the exit code.
int runJob(const Options& options)
{
    if (options.job == Job::all)
        return writeAll(options.directory, options.audit);
    if (options.job == Job::reports)
        return writeReports(options.directory);
    if (options.job == Job::largeReports)
        return writeLargeReports(options.directory);
    return writeData(options.directory);
}

// Changes the fixture's data before the program opens it: the sidebar
// collapsed, a data set an import replaced, the data made unopenable.
Stop prepareData(const FixtureDataDir& data, const Options& options)
{
    if (options.collapsed) {
        QSettings settings(data.preferencesFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("sidebar.collapsed"), true);
    }
    if ((options.settings == QLatin1String("replaced") || !options.gate.isEmpty()) && !addReplacedData(data.paths()))
        return usage("--settings replaced could not copy the data");
    if (!options.gate.isEmpty() && !makeDeadEnd(data.paths(), options.gate))
        return usage("--gate could not change the data");
    return std::nullopt;
}

// Shows the program on the data in `window` and waits until the gate shows
// what the options lead to: the page, the unlock screen or the error; null
// when it does not.
RootWidget* openProgram(QMainWindow& window, const FixtureDataDir& data, const Options& options)
{
    auto* root
        = new RootWidget(std::make_unique<AppState>(Preferences::loadFile(data.preferencesFile()), data.paths()));
    installAppShell(*root);
    window.setCentralWidget(root);
    window.setWindowTitle(QStringLiteral("kladdora"));
    window.setGeometry(10, 10, options.size.width(), options.size.height());
    window.show();
    QApplication::setActiveWindow(&window);

    const auto expected = options.locked || options.gate == QLatin1String("locked-replaced")
        ? DatabaseGate::View::locked
        : options.gate == QLatin1String("error-replaced") ? DatabaseGate::View::error
                                                          : DatabaseGate::View::page;
    if (!waitUntil([&] { return testkit::gateView(root) == expected; })) {
        std::fprintf(stderr, "screenshot: the data did not open\n");
        return nullptr;
    }
    return root;
}

// Goes to the location, then on to the exam, student or subject the options
// name.
Stop goToLocation(AppShell& shell, AppState& state, const Options& options)
{
    waitUntil([&] {
        return testkit::child<AsyncView>(testkit::child<Sidebar>(&shell, "sidebar"), "sidebarClassView")->state()
            != AsyncView::State::loading;
    });
    shell.router().go(options.location);
    settle(250);
    if (!options.exam.isEmpty()) {
        const auto exam = firstExam(state, options.location, options.exam);
        if (!exam)
            return usage("--exam needs a class with such an exam");
        shell.router().go(*exam);
        settle(400);
    }
    if (options.student) {
        const auto student = firstStudent(state, options.location);
        if (!student)
            return usage("--student needs a class with students");
        shell.router().go(*student);
        settle(400);
    }
    if (!options.subject.isEmpty()) {
        const auto subject = chosenSubject(state, options.location, options.subject);
        if (!subject)
            return usage("--subject needs a class with subjects");
        shell.router().go(*subject);
        settle(400);
    }
    return std::nullopt;
}

// Puts the page shown into the state the options ask for, and opens the
// dialogs its own actions open (`dialog`).
Stop arrangePage(QMainWindow& window, AppShell& shell, AppState& state, const Options& options, QWidget*& dialog)
{
    QWidget* shown = testkit::child<RouterView>(&shell, "routerView")->currentScreen();
    if (options.notice == QLatin1String("disk-full")) {
        // Not one more block fits: the write is refused and rolled back.
        const testkit::FileSizeLimit full(4 * 1024);
        await(runGuarded(
            shown, [&] { return state.data().services().classRepository->create(QStringLiteral("8a"), 2025); }));
        settle(600); // the notice fades in
    }
    if (!arrangeExamScreen(shown, options))
        return usage("--errors, --left-invalid, --absent-undo and --exam-dialog need an exam screen with participants");
    if (!options.examDialog.isEmpty()) {
        settle(250);
        dialog = window.findChild<AppDialog*>();
        if (!dialog)
            return usage("--exam-dialog takes edit, delete, to-points, to-direct or preset");
    }
    if (!arrangeClassScreen(shown, options))
        return usage("--tab, --term and --scroll-right need a class screen with students and subjects");
    if (!options.students.isEmpty() && !arrangeStudentsTab(window, shown, state, options, dialog))
        return usage("--students takes new, edit, delete, list or inactive, on the students tab of a class");
    if (!options.reportDialog.isEmpty()) {
        dialog = openReportDialog(window, shown, options);
        if (!dialog)
            return usage("--report-dialog class needs a class screen, --report-dialog exam an exam screen");
    }
    if ((!options.settings.isEmpty() || !options.settingsDialog.isEmpty())
        && !arrangeSettings(window, shown, state, options, dialog))
        return usage(
            "--settings and --settings-dialog need the settings screen (--location /settings) and a known dialog");
    if (!options.subjectDialog.isEmpty()) {
        if (!arrangeSubjectsTab(shown, options))
            return usage("--subject-dialog takes track, edit-track or delete-subject on the subjects tab");
        settle(250);
        dialog = window.findChild<AppDialog*>();
        if (!dialog)
            return usage("--subject-dialog opened no dialog");
    }
    return std::nullopt;
}

// Opens the dialog of --dialog over the page (`dialog`).
Stop openDialog(QMainWindow& window, AppShell& shell, AppState& state, const Options& options, QWidget*& dialog)
{
    if (options.dialog.isEmpty())
        return std::nullopt;
    QWidget* page = testkit::child<RouterView>(&shell, "routerView")->currentScreen();
    if (options.dialog == QLatin1String("create")) {
        dialog = createClass(page, state, shell.router());
    } else if (options.dialog == QLatin1String("exam")) {
        askExam(page, ExamDialog::Mode::newExam, QStringLiteral("3"), QDate::currentDate());
        settle(100);
        dialog = window.findChild<ExamDialog*>();
    } else if (options.dialog == QLatin1String("delete-class")) {
        auto* remove = page->findChild<QPushButton*>(QStringLiteral("deleteClassButton"));
        if (!remove)
            return usage("--dialog delete-class needs a class screen");
        remove->click();
        settle(100);
        dialog = window.findChild<ConfirmDialog*>();
    } else if (options.dialog == QLatin1String("checkpoint")) {
        const auto& classes = state.data().classes()->value();
        const auto wanted = classIdFromPath(options.location);
        if (!wanted && (!classes.hasData() || classes.value().isEmpty()))
            return usage("--dialog checkpoint needs a class (leave out --empty)");
        dialog = createCheckpoint(page, state, wanted ? *wanted : classes.value().front().id);
    } else {
        const auto& classes = state.data().classes()->value();
        if (!classes.hasData() || classes.value().isEmpty())
            return usage("--dialog edit and duplicate need a class (leave out --empty)");
        SchoolClass chosen = classes.value().front();
        const auto wanted = classIdFromPath(options.location);
        for (const SchoolClass& c : classes.value()) {
            if (wanted && c.id == *wanted)
                chosen = c;
        }
        dialog = options.dialog == QLatin1String("edit") ? editClass(page, state, chosen)
                                                         : duplicateClass(page, state, shell.router(), chosen);
    }
    settle(250);
    return std::nullopt;
}

// Prints what the audit finds in the window and its dialogs; false when it
// finds anything.
bool passesAudit(QMainWindow& window, const Options& options)
{
    settle(100);
    const QStringList findings = testkit::auditAccessibility(&window, auditAllowances());
    for (const QString& finding : findings)
        std::fprintf(stderr, "audit %s: %s\n", qPrintable(QFileInfo(options.output).baseName()), qPrintable(finding));
    return findings.isEmpty();
}

// Saves the window's picture, with `dialog` (if any) over it; answers the
// exit code.
// Lists make the rows beyond their first window-full right after a frame is
// painted. Paints and lets the event loop run until two rounds in a row
// add no widget, so the picture never catches a list half made, however
// slow the machine.
void waitForLazyWidgets(QMainWindow& window)
{
    for (int round = 0, unchanged = 0; round < 100 && unchanged < 2; ++round) {
        const qsizetype before = window.findChildren<QWidget*>().size();
        window.repaint();
        settle(20);
        unchanged = window.findChildren<QWidget*>().size() == before ? unchanged + 1 : 0;
    }
}

int writePicture(QMainWindow& window, QWidget* dialog, const QString& file)
{
    waitForLazyWidgets(window);
    const QPixmap shot = window.grab();
    QImage image = shot.toImage();
    if (dialog)
        image = composeDialog(image, dialog, image.devicePixelRatio());

    const bool ok = image.save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok ? 0 : 1;
}

// The run for one picture: the data, the program on it, the screen and
// dialog the options ask for, the audit, the file. Answers the exit code.
int savePicture(const Options& options)
{
    const FixtureDataDir data({.classes = !options.empty,
        .password = options.locked ? std::optional(QStringLiteral("geheim")) : std::nullopt});
    if (const Stop stop = prepareData(data, options))
        return *stop;

    QMainWindow window;
    RootWidget* root = openProgram(window, data, options);
    if (!root)
        return 1;

    QWidget* dialog = nullptr;
    if (auto* shell = qobject_cast<AppShell*>(testkit::gatePage(root))) {
        if (const Stop stop = goToLocation(*shell, root->state(), options))
            return *stop;
        if (const Stop stop = arrangePage(window, *shell, root->state(), options, dialog))
            return *stop;
        if (const Stop stop = openDialog(window, *shell, root->state(), options, dialog))
            return *stop;
    } else {
        settle(250);
    }

    if (!options.focusRing.isEmpty() && !giveFocus(&window, options.focusRing))
        return usage("--focus-ring found no such control on the page");
    if (options.audit && !passesAudit(window, options))
        return 1;
    return writePicture(window, dialog, options.output);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::variant<Options, int> parsed = parseOptions(arguments);
    if (const int* exitCode = std::get_if<int>(&parsed))
        return *exitCode;
    const Options& options = std::get<Options>(parsed);

    const auto application = startApplication(argc, argv, options);
    return options.job == Job::picture ? savePicture(options) : runJob(options);
}
