// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/subject_repository.h"

#include "data/database/partial_rows.h"
#include "data/repositories/row_lookup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kladdora {

namespace {

// The position after the last sibling: highest position + 1, or 0 for none.
std::int64_t nextPosition(SqlContext& ctx, const char* table, const char* parentColumn, std::int64_t parentId)
{
    // Gaps are not filled: siblings at 0, 1 and 4 give 5 for the next one.
    Statement st = ctx.prepare(std::string("SELECT position FROM ") + table + " WHERE " + parentColumn
        + " = ?1 ORDER BY position DESC LIMIT 1");
    st.bind(1, parentId);
    return st.step() ? st.requireInt64(0) + 1 : 0;
}

// Moves one item `delta` places among its siblings (display order: position,
// then id), clamped to the ends, and writes every sibling's index as its
// position. `table` and `parentColumn` are fixed names of this file.
void moveAmongSiblings(
    SqlContext& ctx, const char* table, const char* parentColumn, std::int64_t parentId, std::int64_t itemId, int delta)
{
    std::vector<std::int64_t> ids;
    {
        // The block ends the reading statement before the updates to the same table begin.
        Statement st = ctx.prepare(
            std::string("SELECT id FROM ") + table + " WHERE " + parentColumn + " = ?1 ORDER BY position, id");
        st.bind(1, parentId);
        while (st.step())
            ids.push_back(st.requireInt64(0));
    }
    const auto found = std::find(ids.begin(), ids.end(), itemId);
    // An item that is not a child of this parent leaves all positions untouched.
    if (found == ids.end())
        return;
    const auto n = static_cast<std::int64_t>(ids.size());
    const std::int64_t from = found - ids.begin();
    // With four siblings, moving index 1 by 5 gives 6, clamped to 3; moving it by -3 gives -2,
    // clamped to 0.
    const std::int64_t to = std::clamp<std::int64_t>(from + delta, 0, n - 1);
    // Erasing first makes `to` the index in the finished list. Moving 10 by 2 in 10, 11, 12, 13
    // leaves 11, 12, 13 and then gives 11, 12, 10, 13. The largest `to`, n - 1, is the end of the
    // shortened list, so the insertion stays in range.
    ids.erase(ids.begin() + from);
    ids.insert(ids.begin() + to, itemId);

    Statement update = ctx.prepare(std::string("UPDATE ") + table + " SET position = ?1 WHERE id = ?2");
    // Siblings that did not move are written too, which closes gaps left by deletions and
    // separates equal positions.
    for (std::int64_t k = 0; k < n; ++k) {
        // One prepared statement serves all rows; SQLite refuses new bindings on a statement that
        // has been stepped and not reset.
        update.reset();
        update.bind(1, k);
        update.bind(2, ids[static_cast<std::size_t>(k)]);
        update.run();
    }
}

// The table name becomes part of the SQL text, so pass only fixed names. Callers collect the
// RemovedRows first, since this keeps nothing of what it deletes.
void deleteById(SqlContext& ctx, const char* table, std::int64_t id)
{
    Statement st = ctx.prepare(std::string("DELETE FROM ") + table + " WHERE id = ?1");
    st.bind(1, id);
    st.run();
}

// Gives writeFor the class of a subject. An unknown id throws RowMissingError from readSubject.
auto classOfSubject(std::int64_t subjectId)
{
    return [subjectId](SqlContext& ctx) { return readSubject(ctx, subjectId).classId; };
}

// A track row names its subject but not its class, so this goes through the join in classOfTrack.
auto classOfTrackId(std::int64_t trackId)
{
    return [trackId](SqlContext& ctx) { return classOfTrack(ctx, trackId); };
}

} // namespace

double SubjectWithTracks::totalWeight() const
{
    double sum = 0;
    for (const Track& t : tracks)
        sum += t.weight;
    return sum;
}

double SubjectWithTracks::share(const Track& track) const
{
    // Weights are relative and need not add up to 1: with tracks of 2, 1 and 1 the first has a
    // share of 0.5. The test for 0 covers a subject without tracks, or with weights of 0, where
    // the division would give no usable number.
    const double total = totalWeight();
    return total == 0 ? 0 : track.weight / total;
}

SubjectRepository::SubjectRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer)
    : database_(std::move(database))
    , writer_(std::move(writer))
{
}

QList<SubjectWithTracks> SubjectRepository::readForClass(SqlContext& ctx, std::int64_t classId)
{
    // The LEFT JOIN keeps subjects that have no track. The order of the columns matters: Subject
    // is read from column 0 and Track from column 4, so a column added to either shifts these
    // offsets.
    Statement st
        = ctx.prepare("SELECT s.id, s.class_id, s.name, s.position, t.id, t.subject_id, t.name, t.weight, t.position"
                      " FROM subjects s LEFT JOIN tracks t ON t.subject_id = s.id WHERE s.class_id = ?1"
                      " ORDER BY s.position, s.id, t.position, t.id");
    st.bind(1, classId);
    QList<SubjectWithTracks> list;
    while (st.step()) {
        const std::int64_t subjectId = st.requireInt64(0);
        // A new entry starts when the subject id changes, which works only because the query keeps
        // the rows of one subject together. Sorting by s.id after s.position ensures this even
        // when two subjects share a position. Rows for subjects 5, 5 and 6 give two entries.
        if (list.isEmpty() || list.last().subject.id != subjectId)
            list.append(SubjectWithTracks {Subject::read(st, 0), {}});
        // Column 4 is the track's id, null only in the single row of a subject without tracks; its
        // list then stays empty.
        if (!st.isNull(4))
            list.last().tracks.append(Track::read(st, 4));
    }
    return list;
}

std::unique_ptr<LiveQuery<QList<SubjectWithTracks>>> SubjectRepository::watchForClass(
    std::int64_t classId, LiveQuery<QList<SubjectWithTracks>>::Deliver deliver) const
{
    return std::make_unique<LiveQuery<QList<SubjectWithTracks>>>(
        database_, QSet<QString> {QStringLiteral("subjects"), QStringLiteral("tracks")},
        [classId](SqlContext& ctx) { return readForClass(ctx, classId); }, std::move(deliver));
}

QFuture<std::int64_t> SubjectRepository::createSubject(std::int64_t classId, const QString& name)
{
    return writer_->write(classId, [classId, name](SqlContext& ctx) {
        SubjectPatch row;
        row.classId = classId;
        row.name = name;
        // Worked out inside the write, so the position reflects the subjects present when the row
        // is inserted.
        row.position = nextPosition(ctx, "subjects", "class_id", classId);
        return insert(ctx, row);
    });
}

QFuture<void> SubjectRepository::renameSubject(std::int64_t subjectId, const QString& name)
{
    return writer_->writeFor(classOfSubject(subjectId), [subjectId, name](SqlContext& ctx) {
        // Only the name is set, so the subject keeps its class and position.
        SubjectPatch values;
        values.name = name;
        updateRows(ctx, SubjectPatch::table, values.columns(), "id = ?", {subjectId});
    });
}

QFuture<RemovedRows> SubjectRepository::deleteSubject(std::int64_t subjectId)
{
    return writer_->writeFor(classOfSubject(subjectId), [subjectId](SqlContext& ctx) {
        // Must come before the delete, which removes the rows it reads.
        RemovedRows removed = RemovedRows::ofSubject(ctx, subjectId);
        deleteById(ctx, "subjects", subjectId);
        return removed;
    });
}

QFuture<void> SubjectRepository::moveSubject(std::int64_t subjectId, int delta)
{
    return writer_->writeFor(classOfSubject(subjectId), [subjectId, delta](SqlContext& ctx) {
        // Read again here because the lookup passed to writeFor hands its result to the writer,
        // not to this function, and the siblings are found by class id.
        const Subject subject = readSubject(ctx, subjectId);
        moveAmongSiblings(ctx, "subjects", "class_id", subject.classId, subjectId, delta);
    });
}

QFuture<std::int64_t> SubjectRepository::createTrack(std::int64_t subjectId, const QString& name, double weight)
{
    return writer_->writeFor(classOfSubject(subjectId), [subjectId, name, weight](SqlContext& ctx) {
        TrackPatch row;
        row.subjectId = subjectId;
        row.name = name;
        row.weight = weight;
        // Positions count within one subject, so the first track of each subject gets 0.
        row.position = nextPosition(ctx, "tracks", "subject_id", subjectId);
        return insert(ctx, row);
    });
}

QFuture<void> SubjectRepository::updateTrack(std::int64_t trackId, const QString& name, double weight)
{
    return writer_->writeFor(classOfTrackId(trackId), [trackId, name, weight](SqlContext& ctx) {
        // The subject and position stay unset: this neither moves a track to another subject nor
        // reorders it.
        TrackPatch values;
        values.name = name;
        values.weight = weight;
        updateRows(ctx, TrackPatch::table, values.columns(), "id = ?", {trackId});
    });
}

QFuture<RemovedRows> SubjectRepository::deleteTrack(std::int64_t trackId)
{
    return writer_->writeFor(classOfTrackId(trackId), [trackId](SqlContext& ctx) {
        RemovedRows removed = RemovedRows::ofTrack(ctx, trackId);
        deleteById(ctx, "tracks", trackId);
        return removed;
    });
}

QFuture<void> SubjectRepository::moveTrack(std::int64_t trackId, int delta)
{
    return writer_->writeFor(classOfTrackId(trackId), [trackId, delta](SqlContext& ctx) {
        // The siblings are the tracks of the same subject, so a large delta stops at that
        // subject's first or last track.
        const Track track = readTrack(ctx, trackId);
        moveAmongSiblings(ctx, "tracks", "subject_id", track.subjectId, trackId, delta);
    });
}

QFuture<void> SubjectRepository::restoreRemoved(const RemovedRows& rows)
{
    // Uses the class id kept in the rows, since looking it up through the deleted subject or track
    // would fail.
    return writer_->write(rows.classId, [rows](SqlContext& ctx) { rows.insertInto(ctx); });
}

} // namespace kladdora
