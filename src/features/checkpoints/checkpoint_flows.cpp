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

CreateCheckpointDialog* createCheckpoint(QWidget* screen, AppState& state, std::int64_t classId)
{
    auto* dialog = new CreateCheckpointDialog(screen ? screen->window() : nullptr);
    QPointer<CreateCheckpointDialog> guard(dialog);
    auto answer = openModal<std::optional<QString>>(
        dialog, [guard](int) { return guard ? guard->enteredLabel() : std::nullopt; }, std::nullopt);
    whenDone(screen, answer, [screen, &state, classId](const std::optional<QString>& label) {
        if (!label)
            return;
        runGuarded(
            screen,
            [&state, classId, text = *label] {
                return state.data().services().checkpointRepository->createManual(classId, text);
            },
            QStringLiteral("Sicherungspunkt erstellt"));
    });
    return dialog;
}

void restoreCheckpoint(QWidget* screen, AppState& state, Router& router, const CheckpointInfo& checkpoint)
{
    const std::int64_t checkpointId = checkpoint.id;
    auto answer = confirm(screen, QStringLiteral("Sicherungspunkt wiederherstellen?"),
        AppLocalizations::of().restoreCheckpointDescription(formatDateTime(checkpoint.createdAt)),
        QStringLiteral("Wiederherstellen"), false);
    whenDone(screen, answer, [screen, &state, &router, checkpointId](bool confirmed) {
        if (!confirmed)
            return;
        auto restored = runGuarded(
            screen,
            [&state, checkpointId] { return state.data().services().checkpointRepository->restore(checkpointId); },
            QStringLiteral("Sicherungspunkt wiederhergestellt"));
        // Tied to the router, not to this page: the router outlives the
        // pages, and the restore may remove the very page that asked for it
        // (a deleted class leaves its list).
        whenDone(&router, restored, [&router](const std::optional<std::int64_t>& classId) {
            if (classId)
                router.go(Routes::schoolClass(*classId));
        });
    });
}

void deleteCheckpoint(QWidget* screen, AppState& state, const CheckpointInfo& checkpoint)
{
    const std::int64_t checkpointId = checkpoint.id;
    auto answer = confirm(screen, QStringLiteral("Sicherungspunkt löschen?"),
        AppLocalizations::of().deleteCheckpointDescription(formatDateTime(checkpoint.createdAt)),
        AppLocalizations::of().deleteAction(), true);
    whenDone(screen, answer, [screen, &state, checkpointId](bool confirmed) {
        if (!confirmed)
            return;
        runGuarded(screen,
            [&state, checkpointId] { return state.data().services().checkpointRepository->remove(checkpointId); });
    });
}

} // namespace kladdora
