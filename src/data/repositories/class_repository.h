// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The only writer of `school_classes`. Creating and duplicating a class cover
// the new class in the ClassWriter (no checkpoint of an empty class is ever
// stored); editing goes through ClassWriter::write; deleting stores a
// beforeDelete checkpoint first, in the same transaction.

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_writer.h"
#include "data/database/app_database.h"
#include "data/database/live_query.h"
#include "data/database/rows.h"
#include "data/repositories/removed_rows.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kladdora {

// The editable fields of a class.
struct ClassFields {
    QString name;
    std::int64_t startYear = 0;
    QDateTime secondHalfStart; // local midnight of the day
};

class ClassRepository {
public:
    ClassRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer,
        std::shared_ptr<CheckpointService> checkpoints);

    // Local midnight of 1 February of the year after `startYear`.
    static QDateTime defaultSecondHalfStart(std::int64_t startYear);

    // All classes, newest school year first, then by name (case-sensitive).
    static QList<SchoolClass> readAll(SqlContext& ctx);
    std::unique_ptr<LiveQuery<QList<SchoolClass>>> watchAll(LiveQuery<QList<SchoolClass>>::Deliver deliver = {}) const;
    // The class, or none while it does not exist.
    static std::optional<SchoolClass> readOne(SqlContext& ctx, std::int64_t classId);
    std::unique_ptr<LiveQuery<std::optional<SchoolClass>>> watch(
        std::int64_t classId, LiveQuery<std::optional<SchoolClass>>::Deliver deliver = {}) const;

    // A new class with the default start of the second half-year; answers its
    // id. The name is stored as given.
    QFuture<std::int64_t> create(const QString& name, std::int64_t startYear);
    // Sets name, start year and second half-year start. A missing class fails.
    QFuture<void> update(std::int64_t classId, const ClassFields& fields);
    // A new class with the source's active students (names, picture, seed) and
    // its subjects and tracks (names, weights, positions); no exams, grades or
    // term grades. One transaction; a missing source class fails.
    QFuture<std::int64_t> duplicate(std::int64_t sourceClassId, const QString& name, std::int64_t startYear);
    // Stores a beforeDelete checkpoint, then deletes the class with all its
    // rows; its checkpoints stay. One transaction. Answers what was deleted
    // (with the checkpoint stored and those its pruning took), for
    // restoreRemoved.
    QFuture<RemovedRows> remove(std::int64_t classId);
    // Takes a deletion back in one transaction: the class returns with its
    // ids, its rows and its checkpoints as they were before the deletion (the
    // beforeDelete checkpoint goes again, pruned ones come back), so it
    // leaves the deleted classes. Whether the class counts as checkpointed in
    // this session is left as the deletion left it. Fails, writing nothing,
    // when a class with the id exists again.
    QFuture<void> restoreRemoved(const RemovedRows& rows);

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ClassWriter> writer_;
    std::shared_ptr<CheckpointService> checkpoints_;
};

} // namespace kladdora
