// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/deleted_classes_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "features/checkpoints/checkpoint_flows.h"
#include "features/checkpoints/checkpoint_list.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/async_view.h"

namespace kladdora {

namespace {

// "7b (24/25) – Gelöscht am 03.02.2025, 14:05": the class as it was, and
// when its newest checkpoint was taken (normally the one before deleting).
QString deletedClassTitle(const CheckpointInfo& checkpoint)
{
    // A start year of 2024 appears as "24/25". The creation time of the checkpoint stands in for
    // the time of deletion, as nothing else in it is read for that.
    return checkpoint.className + QStringLiteral(" (") + formatSchoolYear(int(checkpoint.startYear))
        + QStringLiteral(") – ") + AppLocalizations::of().deletedAt(formatDateTime(checkpoint.createdAt));
}

} // namespace

DeletedClassesScreen::DeletedClassesScreen(AppState& state, Router& router, QWidget* parent)
    : ScreenScaffold(QStringLiteral("Gelöschte Klassen"), parent)
    , state_(state)
    , router_(router)
{
    setObjectName(QStringLiteral("deletedClassesScreen"));

    listView_ = new AsyncView;
    listView_->setObjectName(QStringLiteral("deletedClassesView"));
    setBody(listView_);

    // The callback runs for each new list of classes. It relies on `current` being null or a
    // widget it returned earlier, which is what makes the static cast valid.
    listView_->watch(state_.data().deletedClasses(), [this](const QList<CheckpointInfo>& classes, QWidget* current) {
        auto* list = static_cast<CheckpointList*>(current);
        if (!list) {
            list = new CheckpointList(
                QStringLiteral("Keine gelöschten Klassen."),
                [](const CheckpointInfo& checkpoint) { return std::optional(deletedClassTitle(checkpoint)); }, false);
            // Connected only when the list is created. Connecting on each update would start
            // several restores for one click.
            connect(list, &CheckpointList::restoreRequested, this,
                [this](const CheckpointInfo& info) { restoreCheckpoint(this, state_, router_, info); });
        }
        // New and reused lists are both filled here, so a reused one keeps its connection and
        // takes over the new content.
        list->setCheckpoints(classes);
        return list;
    });
}

} // namespace kladdora
