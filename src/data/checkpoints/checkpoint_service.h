// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checkpoints: stored snapshots of one class, kept in the `checkpoints` table,
// which has no foreign key, so they outlive the class they were taken from.
// The service creates them (and prunes the automatic ones), lists them,
// restores a class from one and deletes them.

#include "data/checkpoints/checkpoint_info.h"
#include "data/database/app_database.h"
#include "data/database/live_query.h"
#include "data/database/rows.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kladdora {

class CheckpointService {
public:
    // At most this many automatic checkpoints (sessionStart, beforeRestore,
    // beforeDelete together) remain per class; manual ones are never pruned.
    static constexpr int maxAutomaticPerClass = 30;

    // The time stamp of new checkpoints; the system clock unless a test
    // supplies another. Called on the database worker.
    using Clock = std::function<QDateTime()>;

    explicit CheckpointService(std::shared_ptr<AppDatabase> database, Clock clock = {});

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    // Captures the class and stores it as a checkpoint of this kind; prunes
    // the class's automatic checkpoints unless the kind is manual. Returns the
    // new checkpoint's id. A missing class fails while capturing. The context
    // form runs inside the caller's transaction (as a savepoint).
    std::int64_t create(SqlContext& ctx, std::int64_t classId, CheckpointKind kind,
        const std::optional<QString>& label = std::nullopt) const;
    QFuture<std::int64_t> create(
        std::int64_t classId, CheckpointKind kind, const std::optional<QString>& label = std::nullopt) const;

    // Keeps the newest automatic checkpoints of the class (by created_at, then
    // id) and deletes the older ones. `spared` is never deleted, even when it
    // is among the older ones; the class then keeps one more for the moment.
    static void prune(SqlContext& ctx, std::int64_t classId, std::optional<std::int64_t> spared = std::nullopt);

    // The class's checkpoints, newest first; payloads are not read.
    static QList<CheckpointInfo> readForClass(SqlContext& ctx, std::int64_t classId);
    // One entry per class id that has checkpoints but no class row: its newest
    // checkpoint, the most recently touched class first.
    static QList<CheckpointInfo> readDeletedClasses(SqlContext& ctx);

    // Live forms of the two reads: re-read whenever `checkpoints` (and, for
    // deleted classes, `school_classes`) changes, delivered on the UI thread.
    // The caller owns the query; dropping it stops the updates.
    using InfoList = QList<CheckpointInfo>;
    std::unique_ptr<LiveQuery<InfoList>> watchForClass(
        std::int64_t classId, LiveQuery<InfoList>::Deliver deliver = {}) const;
    std::unique_ptr<LiveQuery<InfoList>> watchDeletedClasses(LiveQuery<InfoList>::Deliver deliver = {}) const;

    // Writes the class of the checkpoint back as it was, with its old ids, in
    // one transaction: a class with that id that still exists is first
    // checkpointed (beforeRestore) and deleted. Returns the class id. The
    // restored checkpoint is kept, also when the pruning after the
    // beforeRestore checkpoint would otherwise take it as the oldest. The
    // context form runs inside the caller's transaction (as a savepoint).
    std::int64_t restore(SqlContext& ctx, std::int64_t checkpointId) const;
    QFuture<std::int64_t> restore(std::int64_t checkpointId) const;

    // Deletes the checkpoint for good (nothing happens when it is gone already).
    QFuture<void> remove(std::int64_t checkpointId) const;

    // The forms used by jobs: they capture the clock, never the service, so a
    // queued job does not depend on the service's lifetime.
    const Clock& clock() const { return clock_; }
    static std::int64_t createWith(SqlContext& ctx, const Clock& clock, std::int64_t classId, CheckpointKind kind,
        const std::optional<QString>& label);
    static std::int64_t restoreWith(SqlContext& ctx, const Clock& clock, std::int64_t checkpointId);

private:
    // createWith, with a checkpoint the pruning has to spare.
    static std::int64_t store(SqlContext& ctx, const Clock& clock, std::int64_t classId, CheckpointKind kind,
        const std::optional<QString>& label, std::optional<std::int64_t> spared);

    std::shared_ptr<AppDatabase> database_;
    Clock clock_;
};

} // namespace kladdora
