// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/checkpoint_flows.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "features/checkpoints/create_checkpoint_dialog.h"
#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"
#include "ui/framework/router.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/widgets/confirm_dialog.h"

#include <QPointer>

#include <optional>

namespace kladdora {

// Runs the checkpoint operations as chains of callbacks: a dialog yields an answer, whenDone
// passes it on, and runGuarded performs the repository call. The callbacks can run after the
// starting function has returned, so ids and texts are captured by value, while `state` and
// `router` are captured by reference and must outlive the pending answer.
CreateCheckpointDialog* createCheckpoint(QWidget* context, AppState& state, std::int64_t classId)
{
    auto* dialog = new CreateCheckpointDialog(context ? context->window() : nullptr);
    // Becomes null when the dialog is destroyed, so the lambda below then answers nullopt instead
    // of reading a deleted object.
    QPointer<CreateCheckpointDialog> guard(dialog);
    auto answer = openModal<std::optional<QString>>(
        dialog, [guard](int) { return guard ? guard->enteredLabel() : std::nullopt; }, std::nullopt);
    whenDone(context, answer, [context, &state, classId](const std::optional<QString>& label) {
        // Only nullopt ends the flow here; an empty label is still a value and goes on to
        // createManual.
        if (!label)
            return;
        runGuarded(
            context,
            [&state, classId, text = *label] {
                return state.data().services().checkpointRepository->createManual(classId, text);
            },
            QStringLiteral("Sicherungspunkt erstellt"));
    });
    return dialog;
}

void restoreCheckpoint(QWidget* context, AppState& state, Router& router, const CheckpointInfo& checkpoint)
{
    // Copied now because `checkpoint` is the caller's reference and may no longer exist when the
    // question is answered.
    const std::int64_t checkpointId = checkpoint.id;
    auto answer = confirm(context, QStringLiteral("Sicherungspunkt wiederherstellen?"),
        AppLocalizations::of().restoreCheckpointDescription(formatDateTime(checkpoint.createdAt)),
        QStringLiteral("Wiederherstellen"), false);
    whenDone(context, answer, [context, &state, &router, checkpointId](bool confirmed) {
        if (!confirmed)
            return;
        auto restored = runGuarded(
            context,
            [&state, checkpointId] { return state.data().services().checkpointRepository->restore(checkpointId); },
            QStringLiteral("Sicherungspunkt wiederhergestellt"));
        // Tied to the router, not to this page: the router outlives the
        // pages, and the restore may remove the very page that asked for it
        // (a deleted class leaves its list).
        whenDone(&router, restored, [&router](const std::optional<std::int64_t>& classId) {
            // A restore that yields no class id leaves the navigation alone.
            if (classId)
                router.go(Routes::schoolClass(*classId));
        });
    });
}

void deleteCheckpoint(QWidget* context, AppState& state, const CheckpointInfo& checkpoint)
{
    // As in restoreCheckpoint, the id must not depend on the caller's object while the dialog is
    // open.
    const std::int64_t checkpointId = checkpoint.id;
    auto answer = confirm(context, QStringLiteral("Sicherungspunkt löschen?"),
        AppLocalizations::of().deleteCheckpointDescription(formatDateTime(checkpoint.createdAt)),
        AppLocalizations::of().deleteAction(), true);
    whenDone(context, answer, [context, &state, checkpointId](bool confirmed) {
        if (!confirmed)
            return;
        // Passes no success text, unlike the other two flows.
        runGuarded(context,
            [&state, checkpointId] { return state.data().services().checkpointRepository->remove(checkpointId); });
    });
}

} // namespace kladdora
