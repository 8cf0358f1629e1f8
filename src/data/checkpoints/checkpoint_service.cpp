// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/checkpoint_service.h"

#include "data/checkpoints/class_snapshot.h"
#include "data/database/partial_rows.h"
#include "data/errors.h"

#include <QSet>

#include <string>

namespace kladdora {

namespace {

// Binds the names of the three automatic kinds to ?2, ?3 and ?4.
void bindAutomaticKinds(Statement& st)
{
    // ?1 is left for the class id. The numbers let a statement use each name several times with
    // one binding.
    st.bind(2, toName(CheckpointKind::sessionStart));
    st.bind(3, toName(CheckpointKind::beforeRestore));
    st.bind(4, toName(CheckpointKind::beforeDelete));
}

} // namespace

// An empty clock stands for the system time, so clock_ can be called without a test.
CheckpointService::CheckpointService(std::shared_ptr<AppDatabase> database, Clock clock)
    : database_(std::move(database))
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

std::int64_t CheckpointService::create(
    SqlContext& ctx, std::int64_t classId, CheckpointKind kind, const std::optional<QString>& label) const
{
    return createWith(ctx, clock_, classId, kind, label);
}

std::int64_t CheckpointService::createWith(
    SqlContext& ctx, const Clock& clock, std::int64_t classId, CheckpointKind kind, const std::optional<QString>& label)
{
    return store(ctx, clock, classId, kind, label, std::nullopt);
}

// Captures the class, inserts the row and prunes in one transaction, so a failure in any step
// leaves no half-done checkpoint. `spared` names a checkpoint that the pruning must keep whatever
// its age.
std::int64_t CheckpointService::store(SqlContext& ctx, const Clock& clock, std::int64_t classId, CheckpointKind kind,
    const std::optional<QString>& label, std::optional<std::int64_t> spared)
{
    return ctx.transaction([&](SqlContext& tx) {
        const ClassSnapshot snapshot = ClassSnapshot::capture(tx, classId);
        CheckpointPatch row;
        row.classId = classId;
        // Name and start year are copied beside the payload, so lists can show them without
        // decoding it, even after the class is deleted.
        row.className = snapshot.schoolClass.name;
        row.startYear = snapshot.schoolClass.startYear;
        row.createdAt = clock();
        row.kind = kind;
        row.label = label;
        // One INSERT of the row's columns, the payload bound as the UTF-8
        // the encoder wrote: a class's payload is a megabyte or more, and a
        // QString of it converted back for the engine would cost more than
        // writing it.
        const ColumnValues values = row.columns();
        // Both texts end in a comma that the payload completes: for columns a and b, names is "a",
        // "b", and params is ?, ?, before "payload" and the last ? are added.
        std::string names;
        std::string params;
        for (const auto& [column, value] : values) {
            names += std::string("\"") + column + "\", ";
            params += "?, ";
        }
        Statement st = tx.prepare("INSERT INTO checkpoints (" + names + "\"payload\") VALUES (" + params + "?)");
        // Parameters count from 1 and follow the same order as the names above. After the loop the
        // index is that of the payload: 3 for two columns.
        int index = 1;
        for (const auto& [column, value] : values)
            st.bind(index++, value);
        st.bindUtf8(index, snapshot.encodeUtf8());
        st.run();
        const std::int64_t id = tx.lastInsertRowId();
        // Manual checkpoints start no pruning, and prune() neither counts nor deletes them.
        if (kind != CheckpointKind::manual)
            prune(tx, classId, spared);
        return id;
    });
}

QFuture<std::int64_t> CheckpointService::create(
    std::int64_t classId, CheckpointKind kind, const std::optional<QString>& label) const
{
    // Captures a copy of the clock rather than the service, so the work does not depend on the
    // service still existing when it runs.
    return database_->write([clock = clock_, classId, kind, label](
                                SqlContext& ctx) { return createWith(ctx, clock, classId, kind, label); });
}

// The inner SELECT picks the newest automatic checkpoints up to the limit, and the rest are
// deleted. With a limit of 3 and ids 1 to 5 in order of age, 1 and 2 go; if 1 is spared, only 2
// goes and four remain. IS NOT matters for the NULL case: a comparison with <> would yield NULL
// and delete nothing.
void CheckpointService::prune(SqlContext& ctx, std::int64_t classId, std::optional<std::int64_t> spared)
{
    // Without a spared id, ?6 is NULL and "id IS NOT NULL" exempts no row.
    Statement st = ctx.prepare("DELETE FROM checkpoints WHERE class_id = ?1 AND kind IN (?2, ?3, ?4) AND id IS NOT ?6"
                               " AND id NOT IN (SELECT id FROM checkpoints WHERE class_id = ?1 AND kind IN (?2, ?3, ?4)"
                               " ORDER BY created_at DESC, id DESC LIMIT ?5)");
    st.bind(1, classId);
    bindAutomaticKinds(st);
    st.bind(5, maxAutomaticPerClass);
    st.bind(6, spared);
    st.run();
}

QList<CheckpointInfo> CheckpointService::readForClass(SqlContext& ctx, std::int64_t classId)
{
    // Times are stored in whole seconds, so the id decides between checkpoints of the same second.
    Statement st = ctx.prepare(std::string("SELECT ") + CheckpointInfo::columns
        + " FROM checkpoints WHERE class_id = ?1 ORDER BY created_at DESC, id DESC");
    st.bind(1, classId);
    QList<CheckpointInfo> list;
    while (st.step())
        list.append(CheckpointInfo::read(st));
    return list;
}

QList<CheckpointInfo> CheckpointService::readDeletedClasses(SqlContext& ctx)
{
    Statement st = ctx.prepare(std::string("SELECT ") + CheckpointInfo::columns
        + " FROM checkpoints WHERE class_id NOT IN (SELECT id FROM school_classes) ORDER BY created_at DESC, id DESC");
    QList<CheckpointInfo> list;
    QSet<std::int64_t> seen;
    while (st.step()) {
        CheckpointInfo info = CheckpointInfo::read(st);
        // Rows come newest first, so the first one of a class is its latest checkpoint and later
        // ones are skipped. Class 7 at time 30, class 4 at 20 and class 7 at 10 give two entries:
        // 7 at 30 and 4 at 20.
        if (seen.contains(info.classId))
            continue;
        seen.insert(info.classId);
        list.append(std::move(info));
    }
    return list;
}

std::unique_ptr<LiveQuery<CheckpointService::InfoList>> CheckpointService::watchForClass(
    std::int64_t classId, LiveQuery<InfoList>::Deliver deliver) const
{
    return std::make_unique<LiveQuery<InfoList>>(
        database_, QSet<QString> {QStringLiteral("checkpoints")},
        [classId](SqlContext& ctx) { return readForClass(ctx, classId); }, std::move(deliver));
}

std::unique_ptr<LiveQuery<CheckpointService::InfoList>> CheckpointService::watchDeletedClasses(
    LiveQuery<InfoList>::Deliver deliver) const
{
    // school_classes is watched too, because deleting or bringing back a class changes the result
    // even when no checkpoint changes.
    return std::make_unique<LiveQuery<InfoList>>(
        database_, QSet<QString> {QStringLiteral("checkpoints"), QStringLiteral("school_classes")},
        [](SqlContext& ctx) { return readDeletedClasses(ctx); }, std::move(deliver));
}

std::int64_t CheckpointService::restore(SqlContext& ctx, std::int64_t checkpointId) const
{
    return restoreWith(ctx, clock_, checkpointId);
}

// Saving the current state, deleting the class and inserting the old one share a transaction, so a
// failure part-way does not lose the current class. Returns the id of the restored class, not of
// the checkpoint.
std::int64_t CheckpointService::restoreWith(SqlContext& ctx, const Clock& clock, std::int64_t checkpointId)
{
    return ctx.transaction([&](SqlContext& tx) {
        // Declared outside the block so that it outlives the statement; decoding must finish while
        // the statement still holds the row.
        ClassSnapshot snapshot;
        {
            Statement st = tx.prepare("SELECT payload FROM checkpoints WHERE id = ?1");
            st.bind(1, checkpointId);
            if (!st.step())
                throw RowMissingError(
                    RowMissingError::Row::checkpoint, "No checkpoint with id " + std::to_string(checkpointId));
            // Read where the engine holds it, without a copy.
            snapshot = ClassSnapshot::decode(st.requireUtf8(0));
        }
        const std::int64_t classId = snapshot.schoolClass.id;

        // A deleted class has no current state to save and no row to remove, so it goes straight
        // to the insert.
        bool exists = false;
        {
            Statement st = tx.prepare("SELECT 1 FROM school_classes WHERE id = ?1");
            st.bind(1, classId);
            exists = st.step();
        }
        if (exists) {
            // The checkpoint being restored may be the oldest automatic one;
            // the pruning after the new checkpoint must not take it.
            store(tx, clock, classId, CheckpointKind::beforeRestore, std::nullopt, checkpointId);
            // The current class must be gone before insertInto, which brings back a class with the
            // same id.
            Statement st = tx.prepare("DELETE FROM school_classes WHERE id = ?1");
            st.bind(1, classId);
            st.run();
        }
        snapshot.insertInto(tx);
        return classId;
    });
}

QFuture<std::int64_t> CheckpointService::restore(std::int64_t checkpointId) const
{
    return database_->write(
        [clock = clock_, checkpointId](SqlContext& ctx) { return restoreWith(ctx, clock, checkpointId); });
}

QFuture<void> CheckpointService::remove(std::int64_t checkpointId) const
{
    return database_->write([checkpointId](SqlContext& ctx) {
        // An id that no longer exists deletes no row and is not an error.
        Statement st = ctx.prepare("DELETE FROM checkpoints WHERE id = ?1");
        st.bind(1, checkpointId);
        st.run();
    });
}

} // namespace kladdora
