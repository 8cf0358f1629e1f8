// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the checkpoint screens use: the lists, manual checkpoints, restore
// and delete.

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_writer.h"

#include <QFuture>
#include <QString>

#include <cstdint>
#include <memory>

namespace kladdora {

class CheckpointRepository {
public:
    CheckpointRepository(std::shared_ptr<CheckpointService> checkpoints, std::shared_ptr<ClassWriter> writer);

    std::unique_ptr<LiveQuery<CheckpointService::InfoList>> watchForClass(
        std::int64_t classId, LiveQuery<CheckpointService::InfoList>::Deliver deliver = {}) const;
    std::unique_ptr<LiveQuery<CheckpointService::InfoList>> watchDeletedClasses(
        LiveQuery<CheckpointService::InfoList>::Deliver deliver = {}) const;
    QFuture<void> remove(std::int64_t checkpointId) const;

    // A manual checkpoint; the label is trimmed and a blank one is stored as
    // none. The class is not changed, so no sessionStart checkpoint is taken.
    QFuture<std::int64_t> createManual(std::int64_t classId, const QString& label);
    // Restores the class of the checkpoint (see CheckpointService::restore)
    // and covers it, so the next edit takes no sessionStart checkpoint: the
    // beforeRestore checkpoint already holds the state before the restore.
    QFuture<std::int64_t> restore(std::int64_t checkpointId);

private:
    std::shared_ptr<CheckpointService> checkpoints_;
    std::shared_ptr<ClassWriter> writer_;
};

} // namespace kladdora
