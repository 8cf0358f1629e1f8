// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/class_repository.h"

#include "data/database/partial_rows.h"
#include "data/errors.h"
#include "data/repositories/row_lookup.h"

#include <stdexcept>
#include <string>

namespace kladdora {

namespace {

// The class's automatic checkpoints except the newest (max - 1), payloads
// included.
QList<Checkpoint> readPrunable(SqlContext& ctx, std::int64_t classId)
{
    // SQLite accepts OFFSET only after a LIMIT, and LIMIT -1 means no limit. The id breaks ties
    // between checkpoints with the same created_at, so the split between kept and prunable is
    // stable. Manual checkpoints are not among the listed kinds and never appear here.
    Statement st = ctx.prepare(std::string("SELECT ") + Checkpoint::columns
        + " FROM checkpoints WHERE class_id = ?1 AND kind IN (?2, ?3, ?4)"
          " ORDER BY created_at DESC, id DESC LIMIT -1 OFFSET ?5");
    st.bind(1, classId);
    st.bind(2, toName(CheckpointKind::sessionStart));
    st.bind(3, toName(CheckpointKind::beforeRestore));
    st.bind(4, toName(CheckpointKind::beforeDelete));
    // One place is left for the checkpoint about to be stored. If the maximum were 3 and the
    // automatic checkpoints were A, B, C, D from newest to oldest, the offset would be 2 and the
    // result C and D.
    st.bind(5, CheckpointService::maxAutomaticPerClass - 1);
    QList<Checkpoint> list;
    while (st.step())
        list.append(Checkpoint::read(st));
    return list;
}

bool checkpointExists(SqlContext& ctx, std::int64_t checkpointId)
{
    Statement st = ctx.prepare("SELECT 1 FROM checkpoints WHERE id = ?1");
    st.bind(1, checkpointId);
    return st.step();
}

void insertCheckpoint(SqlContext& ctx, const Checkpoint& checkpoint)
{
    // The row carries the old id and createdAt, so a checkpoint put back keeps its identity and
    // its place in the age order.
    CheckpointPatch row;
    row.id = checkpoint.id;
    row.classId = checkpoint.classId;
    row.className = checkpoint.className;
    row.startYear = checkpoint.startYear;
    row.createdAt = checkpoint.createdAt;
    row.kind = checkpoint.kind;
    row.label = checkpoint.label;
    row.payload = checkpoint.payload;
    insert(ctx, row);
}

} // namespace

ClassRepository::ClassRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer,
    std::shared_ptr<CheckpointService> checkpoints)
    : database_(std::move(database))
    , writer_(std::move(writer))
    , checkpoints_(std::move(checkpoints))
{
}

QDateTime ClassRepository::defaultSecondHalfStart(std::int64_t startYear)
{
    // The school year begins in startYear and its second half falls in the next calendar year:
    // 2024 gives 1 February 2025, 00:00 local time.
    return QDateTime(QDate(static_cast<int>(startYear + 1), 2, 1), QTime(0, 0), Qt::LocalTime);
}

QList<SchoolClass> ClassRepository::readAll(SqlContext& ctx)
{
    Statement st = ctx.prepare(
        std::string("SELECT ") + SchoolClass::columns + " FROM school_classes ORDER BY start_year DESC, name ASC");
    QList<SchoolClass> list;
    while (st.step())
        list.append(SchoolClass::read(st));
    return list;
}

std::unique_ptr<LiveQuery<QList<SchoolClass>>> ClassRepository::watchAll(
    LiveQuery<QList<SchoolClass>>::Deliver deliver) const
{
    // The table set must name every table the query reads. readAll reads just school_classes; a
    // join added there needs its table added here too.
    return std::make_unique<LiveQuery<QList<SchoolClass>>>(
        database_, QSet<QString> {QStringLiteral("school_classes")}, [](SqlContext& ctx) { return readAll(ctx); },
        std::move(deliver));
}

std::optional<SchoolClass> ClassRepository::readOne(SqlContext& ctx, std::int64_t classId)
{
    Statement st = ctx.prepare(std::string("SELECT ") + SchoolClass::columns + " FROM school_classes WHERE id = ?1");
    st.bind(1, classId);
    // No row is a normal answer here, so a watcher of a deleted class gets an empty optional
    // rather than an error.
    if (!st.step())
        return std::nullopt;
    return SchoolClass::read(st);
}

std::unique_ptr<LiveQuery<std::optional<SchoolClass>>> ClassRepository::watch(
    std::int64_t classId, LiveQuery<std::optional<SchoolClass>>::Deliver deliver) const
{
    return std::make_unique<LiveQuery<std::optional<SchoolClass>>>(
        database_, QSet<QString> {QStringLiteral("school_classes")},
        [classId](SqlContext& ctx) { return readOne(ctx, classId); }, std::move(deliver));
}

QFuture<std::int64_t> ClassRepository::create(const QString& name, std::int64_t startYear)
{
    // Name and year are captured by value, since the work is handed over and the result comes back
    // through a future.
    return writer_->writeNewClass([name, startYear](SqlContext& ctx) {
        SchoolClassPatch row;
        row.name = name;
        row.startYear = startYear;
        row.secondHalfStart = defaultSecondHalfStart(startYear);
        return insert(ctx, row);
    });
}

QFuture<void> ClassRepository::update(std::int64_t classId, const ClassFields& fields)
{
    return writer_->write(classId, [classId, fields](SqlContext& ctx) {
        SchoolClassPatch values;
        values.name = fields.name;
        values.startYear = fields.startYear;
        values.secondHalfStart = fields.secondHalfStart;
        // A count of zero means that no row has this id. Throwing inside the write makes the
        // future fail instead of reporting a change that never happened.
        if (updateRows(ctx, SchoolClassPatch::table, values.columns(), "id = ?", {classId}) == 0)
            throw RowMissingError(RowMissingError::Row::schoolClass, "No class with id " + std::to_string(classId));
    });
}

QFuture<std::int64_t> ClassRepository::duplicate(
    std::int64_t sourceClassId, const QString& name, std::int64_t startYear)
{
    return writer_->writeNewClass([sourceClassId, name, startYear](SqlContext& ctx) {
        // Without this check an unknown id would still produce a class, only an empty one, because
        // the queries below would simply find no rows.
        readClass(ctx, sourceClassId); // the source must exist

        SchoolClassPatch schoolClass;
        schoolClass.name = name;
        schoolClass.startYear = startYear;
        schoolClass.secondHalfStart = defaultSecondHalfStart(startYear);
        // The class row comes first because the copied students and subjects refer to its id.
        const std::int64_t newClassId = insert(ctx, schoolClass);

        {
            Statement st = ctx.prepare(
                std::string("SELECT ") + Student::columns + " FROM students WHERE class_id = ?1 AND active = 1");
            st.bind(1, sourceClassId);
            // Rows are inserted into students while the SELECT on it is still running. The copies
            // carry newClassId, so they never match the source class filter and cannot be copied
            // again.
            while (st.step()) {
                const Student source = Student::read(st);
                StudentPatch copy;
                copy.classId = newClassId;
                copy.firstName = source.firstName;
                copy.lastName = source.lastName;
                copy.picture = source.picture;
                copy.avatarSeed = source.avatarSeed;
                insert(ctx, copy);
            }
        }

        // The subjects are read to the end before the first copy is inserted, so the nested track
        // loop runs with no open query on subjects.
        QList<Subject> subjects;
        {
            Statement st
                = ctx.prepare(std::string("SELECT ") + Subject::columns + " FROM subjects WHERE class_id = ?1");
            st.bind(1, sourceClassId);
            while (st.step())
                subjects.append(Subject::read(st));
        }
        Statement tracks = ctx.prepare(std::string("SELECT ") + Track::columns + " FROM tracks WHERE subject_id = ?1");
        for (const Subject& source : subjects) {
            SubjectPatch subject;
            subject.classId = newClassId;
            subject.name = source.name;
            subject.position = source.position;
            const std::int64_t newSubjectId = insert(ctx, subject);

            // One prepared statement serves every subject. SQLite refuses to bind a statement that
            // has been stepped and not reset, so the reset must come before the bind.
            tracks.reset();
            tracks.bind(1, source.id);
            while (tracks.step()) {
                const Track sourceTrack = Track::read(tracks);
                TrackPatch track;
                track.subjectId = newSubjectId;
                track.name = sourceTrack.name;
                track.weight = sourceTrack.weight;
                track.position = sourceTrack.position;
                insert(ctx, track);
            }
        }
        // The writer learns from this return value which class is new.
        return newClassId;
    });
}

QFuture<RemovedRows> ClassRepository::remove(std::int64_t classId)
{
    return database_->write([clock = checkpoints_->clock(), classId](SqlContext& ctx) {
        // Must run before the DELETE, since it captures the rows that restoreRemoved will need.
        RemovedRows removed = RemovedRows::ofClass(ctx, classId);
        // A checkpoint the pruning after the new one takes cannot be among
        // the newest (max - 1) automatic ones now; the others are read whole
        // before, and those gone afterwards are the pruned ones.
        const QList<Checkpoint> prunable = readPrunable(ctx, classId);
        // Has to sit between the two reads and the DELETE: the checkpoint can only capture a class
        // that still exists, and the prunable list must predate the pruning.
        removed.storedCheckpoint
            = CheckpointService::createWith(ctx, clock, classId, CheckpointKind::beforeDelete, std::nullopt);
        // The list holds candidates only. Checking each one for existence keeps those that are
        // still stored out of the result, so undoing the deletion brings back just what was lost.
        for (const Checkpoint& checkpoint : prunable) {
            if (!checkpointExists(ctx, checkpoint.id))
                removed.prunedCheckpoints.append(checkpoint);
        }
        Statement st = ctx.prepare("DELETE FROM school_classes WHERE id = ?1");
        st.bind(1, classId);
        st.run();
        return removed;
    });
}

QFuture<void> ClassRepository::restoreRemoved(const RemovedRows& rows)
{
    // Like the deletion, outside the class writer: the class is not there to
    // be checkpointed, and its coverage stays as it was.
    return database_->write([rows](SqlContext& ctx) {
        // RemovedRows also describes deleted exams. Refusing rows without a class here happens
        // before anything is written.
        if (!rows.schoolClass)
            throw std::invalid_argument("The rows are not those of a deleted class");
        // Runs before the checkpoint changes, so a failing insert throws while the beforeDelete
        // checkpoint is still in place.
        rows.insertInto(ctx);
        if (rows.storedCheckpoint) {
            Statement st = ctx.prepare("DELETE FROM checkpoints WHERE id = ?1");
            st.bind(1, *rows.storedCheckpoint);
            st.run();
        }
        // A checkpoint whose id is present again keeps its current row and is skipped.
        for (const Checkpoint& checkpoint : rows.prunedCheckpoints) {
            if (!checkpointExists(ctx, checkpoint.id))
                insertCheckpoint(ctx, checkpoint);
        }
    });
}

} // namespace kladdora
