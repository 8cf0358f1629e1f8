// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The only writer of `students`. Every write goes through ClassWriter::write
// of the student's class.

#include "data/checkpoints/class_writer.h"
#include "data/database/app_database.h"
#include "data/database/live_query.h"
#include "data/database/rows.h"
#include "data/repositories/removed_rows.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kladdora {

// The fields of a student that the student dialog edits.
struct StudentFields {
    QString firstName;
    QString lastName;
    QString avatarSeed;
    std::optional<QString> picture; // a file of the picture store, or none
};

class StudentRepository {
public:
    StudentRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer);

    // All students of the class, active and deactivated, in German name
    // order (domain/name_order.h), sorted on the worker.
    static QList<Student> readForClass(SqlContext& ctx, std::int64_t classId);
    std::unique_ptr<LiveQuery<QList<Student>>> watchForClass(
        std::int64_t classId, LiveQuery<QList<Student>>::Deliver deliver = {}) const;

    // A new active student; answers its id.
    QFuture<std::int64_t> create(std::int64_t classId, const StudentFields& fields);
    // New active students of the class in one transaction, all or none;
    // answers their ids in the order given. Every student needs a first and
    // a last name that are not blank and a seed; otherwise nothing is written
    // and the future fails with InvalidDataError naming the first such entry.
    QFuture<QList<std::int64_t>> createMany(std::int64_t classId, const QList<StudentFields>& students);
    // Sets names, seed and picture (none clears it); activity is unchanged.
    QFuture<void> update(std::int64_t studentId, const StudentFields& fields);
    // Active clears the deactivation time; inactive sets it to now.
    QFuture<void> setActive(std::int64_t studentId, bool active);
    // Deletes the student with its grade entries and term grades; answers
    // what was deleted, for restoreRemoved.
    QFuture<RemovedRows> remove(std::int64_t studentId);
    // Puts back what remove deleted, in one transaction of the class; fails
    // (writing nothing) when the class or an exam or subject the rows point to
    // is gone, or when the student's id is in use again.
    QFuture<void> restoreRemoved(const RemovedRows& rows);

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ClassWriter> writer_;
};

} // namespace kladdora
