// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/checkpoint_repository.h"

namespace kladdora {

// Forwards listing, deleting and manual creation of checkpoints to the shared CheckpointService,
// and sends a restore through the ClassWriter instead. Only the restore changes class data, which
// is why it alone needs the writer.
CheckpointRepository::CheckpointRepository(
    std::shared_ptr<CheckpointService> checkpoints, std::shared_ptr<ClassWriter> writer)
    : checkpoints_(std::move(checkpoints))
    , writer_(std::move(writer))
{
}

std::unique_ptr<LiveQuery<CheckpointService::InfoList>> CheckpointRepository::watchForClass(
    std::int64_t classId, LiveQuery<CheckpointService::InfoList>::Deliver deliver) const
{
    return checkpoints_->watchForClass(classId, std::move(deliver));
}

std::unique_ptr<LiveQuery<CheckpointService::InfoList>> CheckpointRepository::watchDeletedClasses(
    LiveQuery<CheckpointService::InfoList>::Deliver deliver) const
{
    return checkpoints_->watchDeletedClasses(std::move(deliver));
}

QFuture<void> CheckpointRepository::remove(std::int64_t checkpointId) const
{
    return checkpoints_->remove(checkpointId);
}

QFuture<std::int64_t> CheckpointRepository::createManual(std::int64_t classId, const QString& label)
{
    // A label of three spaces trims to an empty string and is passed on as nullopt, while " Term 1
    // " becomes "Term 1".
    const QString trimmed = label.trimmed();
    return checkpoints_->create(
        classId, CheckpointKind::manual, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
}

QFuture<std::int64_t> CheckpointRepository::restore(std::int64_t checkpointId)
{
    // The clock is copied into the lambda, so the queued work does not reach back into this
    // repository.
    return writer_->writeNewClass([clock = checkpoints_->clock(), checkpointId](SqlContext& ctx) {
        return CheckpointService::restoreWith(ctx, clock, checkpointId);
    });
}

} // namespace kladdora
