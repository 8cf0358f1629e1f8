// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/rows.h"

#include "data/database/bounds_converter.h"
#include "data/database/date_time.h"
#include "data/database/sqlite.h"

#include <stdexcept>

namespace kladdora {

namespace {

// Turns result rows into typed records, and checkpoint kinds into stored names and back. Each read
// expects a Statement standing on a row and takes its values by position counted from c, so that
// another type's columns may stand before its own. A NULL in a required cell, a boolean other than
// 0 or 1 or an unknown kind name ends in an exception, not in a default. A type's column string,
// the offsets in its read and the order of its struct's fields must change together.
bool readBool(const Statement& st, int column)
{
    const std::int64_t v = st.requireInt64(column);
    if (v != 0 && v != 1)
        throw std::invalid_argument(
            "Boolean column " + st.columnName(column).toStdString() + " holds " + std::to_string(v));
    return v == 1;
}

// Keeps NULL apart from a time: a cell holding 0 still goes through fromDbSeconds, and only NULL
// gives an empty optional.
std::optional<QDateTime> readOptTime(const Statement& st, int column)
{
    const auto seconds = st.optInt64(column);
    return seconds ? std::optional(fromDbSeconds(*seconds)) : std::nullopt;
}

} // namespace

QString toName(CheckpointKind kind)
{
    // Without a default branch a compiler can warn about a kind left out here; a value outside the
    // enumeration falls through to the empty name.
    switch (kind) {
    case CheckpointKind::sessionStart:
        return QStringLiteral("sessionStart");
    case CheckpointKind::manual:
        return QStringLiteral("manual");
    case CheckpointKind::beforeRestore:
        return QStringLiteral("beforeRestore");
    case CheckpointKind::beforeDelete:
        return QStringLiteral("beforeDelete");
    }
    return {};
}

// Compares with what toName returns, so each spelling exists once. A new kind must join this list
// as well, or its stored rows throw in Checkpoint::read. The match is exact: "Manual" is refused.
CheckpointKind checkpointKindFromName(QStringView name)
{
    for (auto kind : {CheckpointKind::sessionStart, CheckpointKind::manual, CheckpointKind::beforeRestore,
             CheckpointKind::beforeDelete}) {
        if (name == toName(kind))
            return kind;
    }
    throw std::invalid_argument("Unknown CheckpointKind name: " + name.toString().toStdString());
}

const char* const SchoolClass::columns = R"("id", "name", "start_year", "second_half_start", "created_at")";
SchoolClass SchoolClass::read(const Statement& st, int c)
{
    return SchoolClass {st.requireInt64(c), st.requireText(c + 1), st.requireInt64(c + 2),
        fromDbSeconds(st.requireInt64(c + 3)), fromDbSeconds(st.requireInt64(c + 4))};
}

const char* const Student::columns
    = R"("id", "class_id", "first_name", "last_name", "picture", "avatar_seed", "active", "deactivated_at")";
// Takes eight columns, so a type selected right after a student starts at c + 8.
Student Student::read(const Statement& st, int c)
{
    return Student {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2), st.requireText(c + 3),
        st.optText(c + 4), st.requireText(c + 5), readBool(st, c + 6), readOptTime(st, c + 7)};
}

const char* const Subject::columns = R"("id", "class_id", "name", "position")";
Subject Subject::read(const Statement& st, int c)
{
    return Subject {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2), st.requireInt64(c + 3)};
}

const char* const Track::columns = R"("id", "subject_id", "name", "weight", "position")";
Track Track::read(const Statement& st, int c)
{
    return Track {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2), st.requireReal(c + 3),
        st.requireInt64(c + 4)};
}

const char* const Exam::columns = R"("id", "track_id", "name", "date", "mode", "total_points", "bounds", "created_at")";
Exam Exam::read(const Statement& st, int c)
{
    // Stays nullopt for NULL, so fromSql only sees text that is there; DistributionPreset has no
    // such case and requires its bounds.
    const auto boundsText = st.optText(c + 6);
    return Exam {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2),
        fromDbSeconds(st.requireInt64(c + 3)), gradingModeFromName(st.requireText(c + 4)), st.optReal(c + 5),
        boundsText ? std::optional(BoundsConverter::fromSql(*boundsText)) : std::nullopt,
        fromDbSeconds(st.requireInt64(c + 7))};
}

const char* const GradeEntry::columns = R"("exam_id", "student_id", "state", "grade", "tendency", "points")";
// Exam and student are both plain integers, so swapping them in the column string would compile
// and go unnoticed.
GradeEntry GradeEntry::read(const Statement& st, int c)
{
    return GradeEntry {st.requireInt64(c), st.requireInt64(c + 1), gradeStateFromName(st.requireText(c + 2)),
        st.optInt64(c + 3), st.requireInt64(c + 4), st.optReal(c + 5)};
}

const char* const TermGrade::columns = R"("student_id", "subject_id", "term", "grade")";
TermGrade TermGrade::read(const Statement& st, int c)
{
    return TermGrade {
        st.requireInt64(c), st.requireInt64(c + 1), termFromName(st.requireText(c + 2)), st.requireInt64(c + 3)};
}

const char* const DistributionPreset::columns = R"("id", "name", "bounds", "is_default")";
DistributionPreset DistributionPreset::read(const Statement& st, int c)
{
    return DistributionPreset {st.requireInt64(c), st.requireText(c + 1),
        BoundsConverter::fromSql(st.requireText(c + 2)), readBool(st, c + 3)};
}

const char* const Checkpoint::columns
    = R"("id", "class_id", "class_name", "start_year", "created_at", "kind", "label", "payload")";
// The kind is parsed while the row is read, so one unknown name fails the whole record; the
// payload is passed on as text, unparsed.
Checkpoint Checkpoint::read(const Statement& st, int c)
{
    return Checkpoint {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2), st.requireInt64(c + 3),
        fromDbSeconds(st.requireInt64(c + 4)), checkpointKindFromName(st.requireText(c + 5)), st.optText(c + 6),
        st.requireText(c + 7)};
}

} // namespace kladdora
