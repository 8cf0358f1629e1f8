// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/class_flows.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/class_dialog.h"
#include "ui/framework/modal_result.h"
#include "ui/framework/router.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace kladdora {

namespace {

using FormAnswer = std::optional<ClassFormResult>;

// Opens `dialog` and calls `onResult` with the confirmed form while
// `context` is still there.
ClassDialog* open(QWidget* context, ClassDialog* dialog, std::function<void(const ClassFormResult&)> onResult)
{
    // The result code is ignored: only submit() sets the form result, so a cancelled dialog
    // answers with an empty optional and onResult is not called.
    auto answer = openModal<FormAnswer>(
        dialog, [dialog](int) { return dialog->formResult(); }, std::nullopt);
    whenDone(context, answer, [onResult = std::move(onResult)](const FormAnswer& form) {
        if (form)
            onResult(*form);
    });
    // Handed back while the dialog is still open; the answer arrives later through whenDone.
    return dialog;
}

} // namespace

ClassDialog* createClass(QWidget* context, AppState& state, Router& router, const QDate& today)
{
    auto* dialog = new ClassDialog(today, context);
    // Becomes null when the screen is destroyed, which the callback checks before it writes.
    // `state` and `router` are held by plain reference and must outlive the dialog.
    QPointer<QWidget> caller(context);
    return open(context, dialog, [caller, &state, &router](const ClassFormResult& form) {
        if (!caller)
            return;
        // The second half-year is not passed: the repository stores the
        // default day for the year.
        auto created = runGuarded(caller,
            [&state, form] { return state.data().services().classRepository->create(form.name, form.startYear); });
        // An empty id means that the write failed; the user then stays on the current screen.
        whenDone(caller, created, [&router](const std::optional<std::int64_t>& id) {
            if (id)
                router.go(Routes::schoolClass(*id));
        });
    });
}

ClassDialog* editClass(QWidget* context, AppState& state, const SchoolClass& schoolClass, const QDate& today)
{
    auto* dialog = new ClassDialog(ClassDialog::Mode::edit, schoolClass, today, context);
    QPointer<QWidget> caller(context);
    // Only the id is kept, because the caller's `schoolClass` may be gone by the time the user
    // confirms.
    const std::int64_t classId = schoolClass.id;
    return open(context, dialog, [caller, &state, classId](const ClassFormResult& form) {
        if (!caller)
            return;
        // `form` is captured by value, so the write does not depend on the callback's argument.
        // Nothing waits for the outcome, as no navigation follows.
        runGuarded(caller, [&state, classId, form] {
            // The chosen day is stored as midnight; the dialog reads back only the date part when
            // the class is edited again.
            return state.data().services().classRepository->update(
                classId, ClassFields {form.name, form.startYear, QDateTime(form.secondHalfStart, QTime(0, 0))});
        });
    });
}

ClassDialog* duplicateClass(
    QWidget* context, AppState& state, Router& router, const SchoolClass& source, const QDate& today)
{
    auto* dialog = new ClassDialog(ClassDialog::Mode::copy, source, today, context);
    QPointer<QWidget> caller(context);
    const std::int64_t sourceId = source.id;
    return open(context, dialog, [caller, &state, &router, sourceId](const ClassFormResult& form) {
        if (!caller)
            return;
        auto copied = runGuarded(
            caller,
            [&state, sourceId, form] {
                // As with a new class, only name and start year are passed on, not the form's
                // second half-year.
                return state.data().services().classRepository->duplicate(sourceId, form.name, form.startYear);
            },
            QStringLiteral("Klasse kopiert. Schüler, Fächer und Bereiche wurden übernommen."));
        // The id is that of the copy, so the user leaves the source class for the new one.
        whenDone(caller, copied, [&router](const std::optional<std::int64_t>& id) {
            if (id)
                router.go(Routes::schoolClass(*id));
        });
    });
}

} // namespace kladdora
