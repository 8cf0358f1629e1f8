// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/class_writer.h"

namespace kladdora {

// Queues updates and lookups of the covered set as database jobs, in turn with the writes, so the
// set needs no lock.
ClassWriter::ClassWriter(std::shared_ptr<AppDatabase> database, std::shared_ptr<CheckpointService> checkpoints)
    : database_(std::move(database))
    , checkpoints_(std::move(checkpoints))
    , covered_(std::make_shared<Covered>())
{
}

QFuture<void> ClassWriter::markCovered(std::int64_t classId)
{
    // The job shares ownership of the set, so it can still run after this writer is gone.
    return database_->run([covered = covered_, classId](SqlContext&) { covered->insert(classId); });
}

QFuture<bool> ClassWriter::isCovered(std::int64_t classId) const
{
    // Answers as of the job's turn: writes queued earlier have already covered or uncovered their
    // class.
    return database_->run([covered = covered_, classId](SqlContext&) { return covered->contains(classId); });
}

} // namespace kladdora
