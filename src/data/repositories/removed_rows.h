// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one deletion took out of the database, kept so that it can be put
// back exactly: the deleted row and every row the foreign-key cascades
// removed with it, with all their fields and ids. A repository captures it
// inside the deleting transaction, right before the delete, and hands it to
// the caller, who keeps it as an opaque value and gives it back to the same
// repository's restoreRemoved.
//
// Deleting never moves siblings (positions are not compacted), so rows put
// back with their old positions stand where they stood.

#include "data/database/app_database.h"
#include "data/database/rows.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace kladdora {

struct RemovedRows {
    // The class whose data the rows are.
    std::int64_t classId = 0;
    // Set when the class itself was deleted.
    std::optional<SchoolClass> schoolClass;
    QList<Student> students;
    QList<Subject> subjects;
    QList<Track> tracks;
    QList<Exam> exams;
    QList<GradeEntry> gradeEntries;
    QList<TermGrade> termGrades;
    // The rowids of the grade entries and term grades, index by index: they
    // give those rows' order in their tables, which a restore keeps.
    QList<std::int64_t> gradeEntryRowids;
    QList<std::int64_t> termGradeRowids;

    // A class deletion also stores a beforeDelete checkpoint, whose pruning
    // may take older automatic checkpoints of the class: the checkpoint it
    // stored and the ones it pruned, so an undo can take back both.
    std::optional<std::int64_t> storedCheckpoint;
    QList<Checkpoint> prunedCheckpoints;

    // The rows a deletion of this row would remove, read inside the caller's
    // transaction. A missing row is a RowMissingError ("No student with id 7").
    static RemovedRows ofClass(SqlContext& ctx, std::int64_t classId);
    static RemovedRows ofStudent(SqlContext& ctx, std::int64_t studentId);
    static RemovedRows ofSubject(SqlContext& ctx, std::int64_t subjectId);
    static RemovedRows ofTrack(SqlContext& ctx, std::int64_t trackId);
    static RemovedRows ofExam(SqlContext& ctx, std::int64_t examId);

    // Inserts every row with all its fields, parents first, inside the
    // caller's transaction. Checks first, and then writes nothing, that every
    // row the rows point to outside themselves still exists (else a
    // RowMissingError, "No class with id 3") and that none of their ids is in
    // use again (else a StateError, "Student 7 exists already").
    void insertInto(SqlContext& ctx) const;

    bool operator==(const RemovedRows&) const = default;
};

} // namespace kladdora
