// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The class write guard. Every write of a class's data runs through it, in
// one transaction on the database worker; the first write to a class since
// this database object was opened first stores a sessionStart checkpoint of
// the class (its state before the first change), inside the same transaction.
//
// The set of covered classes (checkpointed in this session, or needing no
// checkpoint because they were created, duplicated or restored in it) lives
// with the database worker and is only touched by jobs on that thread. So it
// changes in the order the transactions run: when a write that covered a
// class fails, the class is uncovered again before the next queued write
// looks at it, and that write takes the checkpoint instead.

#include "data/checkpoints/checkpoint_service.h"
#include "data/database/app_database.h"

#include <QFuture>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace kladdora {

class ClassWriter {
public:
    ClassWriter(std::shared_ptr<AppDatabase> database, std::shared_ptr<CheckpointService> checkpoints);

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    // Runs `action(SqlContext&)` for the class in one transaction and answers
    // its result. When the class is not covered yet it is covered now and a
    // sessionStart checkpoint is stored first; if the transaction then fails,
    // the class is uncovered again and the error reaches the caller.
    template <typename F> auto write(std::int64_t classId, F action) -> QFuture<std::invoke_result_t<F&, SqlContext&>>
    {
        return writeFor([classId](SqlContext&) { return classId; }, std::move(action));
    }

    // Like `write`, for a class that has to be looked up first (the class of a
    // student, subject, track or exam): `findClass(SqlContext&)` runs on the
    // worker right before the transaction; when it throws (a missing row)
    // nothing is written and nothing is covered.
    template <typename FindClass, typename F>
    auto writeFor(FindClass findClass, F action) -> QFuture<std::invoke_result_t<F&, SqlContext&>>
    {
        return database_->run([covered = covered_, clock = checkpoints_->clock(), findClass = std::move(findClass),
                                  action = std::move(action)](SqlContext& ctx) mutable {
            const std::int64_t classId = findClass(ctx);
            return guarded(ctx, *covered, clock, classId, action);
        });
    }

    // Runs a transaction that creates a class (create, duplicate, restore) and
    // answers the class id; once it has committed, the class counts as covered.
    template <typename F> QFuture<std::int64_t> writeNewClass(F action)
    {
        return database_->run([covered = covered_, action = std::move(action)](SqlContext& ctx) mutable {
            const std::int64_t classId = ctx.transaction(action);
            covered->insert(classId);
            return classId;
        });
    }

    // Covers the class without a checkpoint.
    QFuture<void> markCovered(std::int64_t classId);
    QFuture<bool> isCovered(std::int64_t classId) const;

private:
    using Covered = std::unordered_set<std::int64_t>;

    template <typename F>
    static auto guarded(SqlContext& ctx, Covered& covered, const CheckpointService::Clock& clock, std::int64_t classId,
        F& action) -> std::invoke_result_t<F&, SqlContext&>
    {
        const bool added = covered.insert(classId).second;
        try {
            return ctx.transaction([&](SqlContext& tx) {
                if (added)
                    CheckpointService::createWith(tx, clock, classId, CheckpointKind::sessionStart, std::nullopt);
                return action(tx);
            });
        } catch (...) {
            if (added)
                covered.erase(classId);
            throw;
        }
    }

    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<CheckpointService> checkpoints_;
    std::shared_ptr<Covered> covered_;
};

} // namespace kladdora
