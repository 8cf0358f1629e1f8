// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_flows.h"

#include "data/database/avatar_seed.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/students/class_list_dialog.h"
#include "features/students/student_dialog.h"
#include "l10n/app_localizations.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/undo_notice.h"
#include "ui/framework/when_done.h"
#include "ui/widgets/confirm_dialog.h"

#include <QPointer>

namespace kladdora {

namespace {

// Carries out what the students tab asks for. Except for the change of the active state, which
// writes at once, each flow opens a dialog, hands its pending answer to `whenDone` and writes only
// in the callback. That callback may run after the flow has returned, so it captures a guarded
// pointer to the calling widget, a plain pointer to the app state and copies of ids, never the
// reference parameters. The state must therefore outlive the dialogs. This helper looks the
// repository up on each call, so a write goes to the one in use when the answer arrives.
StudentRepository& students(AppState& state)
{
    return *state.data().services().studentRepository;
}

} // namespace

void addStudent(QWidget* context, AppState& state, std::int64_t classId)
{
    // Turns null by itself when the widget is destroyed, which is what the `!caller` test below
    // relies on.
    QPointer<QWidget> caller(context);
    AppState* app = &state;
    whenDone(context, askStudent(context, state.data().pictureStore(), std::nullopt),
        [caller, app, classId](const std::optional<StudentFormResult>& form) {
            if (!form || !caller)
                return;
            const StudentFields fields = form->fields();
            // The inner lambda borrows `fields` and `classId` by reference, so it is only good
            // while this callback runs.
            runGuarded(caller, [&] { return students(*app).create(classId, fields); });
        });
}

void editStudent(QWidget* context, AppState& state, const Student& student)
{
    QPointer<QWidget> caller(context);
    AppState* app = &state;
    // Copied because the caller's student need not live until the dialog is answered.
    const std::int64_t studentId = student.id;
    whenDone(context, askStudent(context, state.data().pictureStore(), student),
        [caller, app, studentId](const std::optional<StudentFormResult>& form) {
            if (!form || !caller)
                return;
            const StudentFields fields = form->fields();
            runGuarded(caller, [&] { return students(*app).update(studentId, fields); });
        });
}

void setStudentActive(QWidget* context, AppState& state, std::int64_t studentId, bool active)
{
    // Nothing is awaited here, so the parameters can be used directly, without a guarded pointer.
    runGuarded(context, [&] { return students(state).setActive(studentId, active); });
}

void deleteStudent(QWidget* context, AppState& state, const Student& student)
{
    const auto& l10n = AppLocalizations::of();
    QPointer<QWidget> caller(context);
    AppState* app = &state;
    const std::int64_t studentId = student.id;
    // Made once, for example "Anna Berg", and carried along: the notice needs the name when the
    // student is already deleted.
    const QString name = student.firstName + QLatin1Char(' ') + student.lastName;
    const auto question = confirm(context, l10n.deleteStudentTitle(name),
        QStringLiteral("Alle Noten dieses Schülers werden gelöscht. Wenn der Schüler die Klasse verlassen hat, "
                       "deaktiviere ihn stattdessen – dann bleiben seine Noten erhalten."),
        l10n.deleteAction(), true);
    whenDone(context, question, [caller, app, studentId, name](bool yes) {
        if (!yes || !caller)
            return;
        // The repository itself is kept for the undo: should the data be
        // replaced meanwhile, the undo fails instead of writing elsewhere.
        const std::shared_ptr<StudentRepository> repository = app->data().services().studentRepository;
        // Both lambdas hold the repository by value, since the undo can come long after this
        // callback has returned.
        deleteWithUndo(
            caller, AppLocalizations::of().studentDeleted(name),
            [repository, studentId] { return repository->remove(studentId); },
            [repository](const RemovedRows& rows) { return repository->restoreRemoved(rows); });
    });
}

void importClassList(QWidget* context, AppState& state, std::int64_t classId, const QList<Student>& existing)
{
    QPointer<QWidget> caller(context);
    AppState* app = &state;
    whenDone(context, askClassList(context, existing),
        [caller, app, classId](const std::optional<QList<ClassListLine>>& read) {
            // An empty list stops here too, so there is neither a write of nothing nor a notice
            // about zero students.
            if (!read || read->isEmpty() || !caller)
                return;
            QList<StudentFields> fields;
            fields.reserve(read->size());
            // The braces fill `StudentFields` by position, so this line depends on the order of
            // its members.
            for (const ClassListLine& line : *read)
                fields.append({line.firstName, line.lastName, newAvatarSeed(), std::nullopt});
            const QString added
                = AppLocalizations::of().studentCount(int(fields.size())) + QStringLiteral(" hinzugefügt");
            runGuarded(
                caller, [&] { return students(*app).createMany(classId, fields); }, added);
        });
}

} // namespace kladdora
