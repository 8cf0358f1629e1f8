// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The only writer of `subjects` and `tracks`. Subjects and tracks keep an
// explicit order in their `position` columns: new ones go last, moves rewrite
// the positions of all siblings densely (0, 1, 2 …). Every write goes through
// ClassWriter::write of the class.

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

namespace kladdora {

// A subject with its tracks in display order.
struct SubjectWithTracks {
    Subject subject;
    QList<Track> tracks;

    // The sum of all track weights.
    double totalWeight() const;
    // The track's weight divided by the total weight; 0 when the total is 0.
    double share(const Track& track) const;

    bool operator==(const SubjectWithTracks&) const = default;
};

class SubjectRepository {
public:
    SubjectRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer);

    // The class's subjects by position (ties by id), each with its tracks by
    // position (ties by id); one query.
    static QList<SubjectWithTracks> readForClass(SqlContext& ctx, std::int64_t classId);
    // Re-read when `subjects` or `tracks` changes.
    std::unique_ptr<LiveQuery<QList<SubjectWithTracks>>> watchForClass(
        std::int64_t classId, LiveQuery<QList<SubjectWithTracks>>::Deliver deliver = {}) const;

    // A new subject after the class's last one (position highest + 1, or 0).
    QFuture<std::int64_t> createSubject(std::int64_t classId, const QString& name);
    QFuture<void> renameSubject(std::int64_t subjectId, const QString& name);
    // Deletes the subject with its tracks, exams, grade entries and term
    // grades; the other subjects keep their positions. Answers what was
    // deleted, for restoreRemoved.
    QFuture<RemovedRows> deleteSubject(std::int64_t subjectId);
    // Moves the subject `delta` places (clamped to the ends) and rewrites the
    // positions of all of the class's subjects to 0, 1, 2 …
    QFuture<void> moveSubject(std::int64_t subjectId, int delta);

    // A new track after the subject's last one.
    QFuture<std::int64_t> createTrack(std::int64_t subjectId, const QString& name, double weight);
    QFuture<void> updateTrack(std::int64_t trackId, const QString& name, double weight);
    // Deletes the track with its exams and their grade entries; answers what
    // was deleted, for restoreRemoved.
    QFuture<RemovedRows> deleteTrack(std::int64_t trackId);
    // Like moveSubject, among the subject's tracks.
    QFuture<void> moveTrack(std::int64_t trackId, int delta);

    // Puts back what deleteSubject or deleteTrack deleted, with the old
    // positions, in one transaction of the class; fails (writing nothing)
    // when the class, subject or a student the rows point to is gone, or when
    // one of their ids is in use again.
    QFuture<void> restoreRemoved(const RemovedRows& rows);

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ClassWriter> writer_;
};

} // namespace kladdora
