// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/partial_rows.h"

#include "data/database/bounds_converter.h"
#include "data/database/date_time.h"
#include "data/errors.h"

#include <algorithm>
#include <cstring>

namespace kladdora {

namespace {

// Builds and runs INSERT and UPDATE statements from partial rows. A patch's columns() collects its
// present fields as pairs of column name and SQL value, converted by the toSqlValue overload for
// their type. insertRow and updateRows check these pairs against the table's TableInfo, write the
// names into the SQL text and bind the values to placeholders in the same order. The checks
// compare names as strings, so a column must be spelled alike in the TableInfo lists and in
// columns().
bool hasColumn(const ColumnValues& values, const char* column)
{
    return std::any_of(values.begin(), values.end(), [&](const auto& v) { return std::strcmp(v.first, column) == 0; });
}

// Adds quotes without escaping, so an identifier must not contain a double quote itself; the names
// in this file are plain literals.
std::string quoted(const char* identifier)
{
    return std::string("\"") + identifier + "\"";
}

// An empty value for a column that cannot be NULL is refused before any SQL runs.
void rejectEmptyNotNull(const TableInfo& table, const ColumnValues& values)
{
    // Looks only at columns that are present. An absent one is no error here, since an insert
    // leaves it to the database and an update leaves it unchanged. The capture is written column =
    // column because C++17 does not let a lambda capture a structured binding directly.
    for (const auto& [column, value] : values) {
        if (std::holds_alternative<std::nullptr_t>(value)
            && std::any_of(table.notNull.begin(), table.notNull.end(),
                [column = column](const char* c) { return std::strcmp(c, column) == 0; }))
            throw InvalidDataError(std::string("Column ") + table.name + "." + column + " cannot be empty");
    }
}

} // namespace

SqlValue toSqlValue(std::int64_t v)
{
    return v;
}
SqlValue toSqlValue(double v)
{
    return v;
}
SqlValue toSqlValue(bool v)
{
    // SQLite has no boolean storage type, so flags are bound as the integers 1 and 0.
    return std::int64_t(v ? 1 : 0);
}
SqlValue toSqlValue(const QString& v)
{
    return v;
}
SqlValue toSqlValue(const QDateTime& v)
{
    // Milliseconds are lost here: 1999 ms since the epoch is stored as 1. The JSON form of the
    // rows keeps them.
    return toDbSeconds(v);
}
SqlValue toSqlValue(const QList<double>& bounds)
{
    return BoundsConverter::toSql(bounds);
}
SqlValue toSqlValue(GradingMode v)
{
    return toName(v);
}
SqlValue toSqlValue(GradeState v)
{
    return toName(v);
}
SqlValue toSqlValue(Term v)
{
    return toName(v);
}
SqlValue toSqlValue(CheckpointKind v)
{
    return toName(v);
}

std::int64_t insertRow(SqlContext& ctx, const TableInfo& table, const ColumnValues& values, InsertMode mode)
{
    // Checks presence only; a required column that is present but NULL is caught by the next
    // check.
    for (const char* column : table.required) {
        if (!hasColumn(values, column))
            throw InvalidDataError(std::string("Missing required column ") + table.name + "." + column);
    }
    rejectEmptyNotNull(table, values);

    std::string sql = "INSERT INTO " + quoted(table.name);
    // An empty column list with empty VALUES is not valid in SQLite, hence the separate form. The
    // tables defined below all have required columns, so for them an empty list has already been
    // refused above.
    if (values.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names;
        std::string params;
        // Names and placeholders grow together, so columns class_id and name give ("class_id",
        // "name") VALUES (?, ?).
        for (const auto& [column, value] : values) {
            names += (names.empty() ? "" : ", ") + quoted(column);
            params += params.empty() ? "?" : ", ?";
        }
        sql += " (" + names + ") VALUES (" + params + ")";
        if (mode == InsertMode::insertOrUpdate) {
            std::string target;
            for (const char* key : table.primaryKey)
                target += (target.empty() ? "" : ", ") + quoted(key);
            std::string assignments;
            for (const auto& [column, value] : values) {
                // Key columns are left out of the update because they already equal those of the
                // conflicting row.
                if (std::any_of(table.primaryKey.begin(), table.primaryKey.end(),
                        [column = column](const char* k) { return std::strcmp(k, column) == 0; }))
                    continue;
                assignments += (assignments.empty() ? "" : ", ") + quoted(column) + " = excluded." + quoted(column);
            }
            // For a term grade this gives ON CONFLICT ("student_id", "subject_id", "term") DO
            // UPDATE SET "grade" = excluded."grade", where excluded is the row that could not be
            // inserted. If only key columns are present there is nothing to assign, and an empty
            // SET would be a syntax error, so the existing row is kept.
            sql += " ON CONFLICT (" + target + ") DO "
                + (assignments.empty() ? "NOTHING" : "UPDATE SET " + assignments);
        }
    }
    Statement st = ctx.prepare(sql);
    // SQLite numbers parameters from 1. The loop must run over the values in the order in which
    // the placeholders were written.
    int index = 1;
    for (const auto& [column, value] : values)
        st.bind(index++, value);
    st.run();
    // This is the id of a new row only if one was inserted; after a conflict in insertOrUpdate
    // mode there is no new row.
    return ctx.lastInsertRowId();
}

int updateRows(SqlContext& ctx, const TableInfo& table, const ColumnValues& values, const char* where,
    const std::vector<SqlValue>& whereArgs)
{
    // An empty SET clause would be invalid SQL, so nothing is run and no row counts as changed.
    if (values.empty())
        return 0;
    // Required columns are not checked as in insertRow, because columns left out of an update keep
    // their stored values.
    rejectEmptyNotNull(table, values);
    std::string sql = "UPDATE " + quoted(table.name) + " SET ";
    bool first = true;
    for (const auto& [column, value] : values) {
        sql += (first ? "" : ", ") + quoted(column) + " = ?";
        first = false;
    }
    // The condition goes into the SQL unchanged, so values belong in whereArgs, one for each of
    // its placeholders.
    sql += std::string(" WHERE ") + where;
    Statement st = ctx.prepare(sql);
    int index = 1;
    for (const auto& [column, value] : values)
        st.bind(index++, value);
    // The index runs on from the SET values: with two columns set, the first condition argument is
    // bound as parameter 3.
    for (const auto& arg : whereArgs)
        st.bind(index++, arg);
    st.run();
    return ctx.changes();
}

// The first list is what an insert must supply, the second what may not be NULL. id and created_at
// stand only in the second, so an insert may omit them and leave them to the database.
const TableInfo SchoolClassPatch::table {"school_classes", {"name", "start_year", "second_half_start"},
    {"id", "name", "start_year", "second_half_start", "created_at"}, {"id"}};
ColumnValues SchoolClassPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "name", name);
    addColumn(out, "start_year", startYear);
    addColumn(out, "second_half_start", secondHalfStart);
    addColumn(out, "created_at", createdAt);
    return out;
}

// picture and deactivated_at are in neither list: they may be omitted, or present and empty to
// store NULL.
const TableInfo StudentPatch::table {"students", {"class_id", "first_name", "last_name"},
    {"id", "class_id", "first_name", "last_name", "avatar_seed", "active"}, {"id"}};
ColumnValues StudentPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "class_id", classId);
    addColumn(out, "first_name", firstName);
    addColumn(out, "last_name", lastName);
    addColumn(out, "picture", picture);
    addColumn(out, "avatar_seed", avatarSeed);
    addColumn(out, "active", active);
    addColumn(out, "deactivated_at", deactivatedAt);
    return out;
}

const TableInfo SubjectPatch::table {"subjects", {"class_id", "name"}, {"id", "class_id", "name", "position"}, {"id"}};
ColumnValues SubjectPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "class_id", classId);
    addColumn(out, "name", name);
    addColumn(out, "position", position);
    return out;
}

const TableInfo TrackPatch::table {
    "tracks", {"subject_id", "name"}, {"id", "subject_id", "name", "weight", "position"}, {"id"}};
ColumnValues TrackPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "subject_id", subjectId);
    addColumn(out, "name", name);
    addColumn(out, "weight", weight);
    addColumn(out, "position", position);
    return out;
}

const TableInfo ExamPatch::table {
    "exams", {"track_id", "name", "date"}, {"id", "track_id", "name", "date", "mode", "created_at"}, {"id"}};
ColumnValues ExamPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "track_id", trackId);
    addColumn(out, "name", name);
    addColumn(out, "date", date);
    addColumn(out, "mode", mode);
    addColumn(out, "total_points", totalPoints);
    // Three cases differ here: an absent value leaves the column out, a present empty optional
    // writes NULL, and a present empty list writes [].
    addColumn(out, "bounds", bounds);
    addColumn(out, "created_at", createdAt);
    return out;
}

// The key is the pair of exam and student, so insert-or-update overwrites a student's existing
// entry for the same exam.
const TableInfo GradeEntryPatch::table {"grade_entries", {"exam_id", "student_id", "state"},
    {"exam_id", "student_id", "state", "tendency"}, {"exam_id", "student_id"}};
ColumnValues GradeEntryPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "exam_id", examId);
    addColumn(out, "student_id", studentId);
    addColumn(out, "state", state);
    addColumn(out, "grade", grade);
    addColumn(out, "tendency", tendency);
    addColumn(out, "points", points);
    addColumn(out, "rowid", rowid);
    return out;
}

const TableInfo TermGradePatch::table {"term_grades", {"student_id", "subject_id", "term", "grade"},
    {"student_id", "subject_id", "term", "grade"}, {"student_id", "subject_id", "term"}};
ColumnValues TermGradePatch::columns() const
{
    ColumnValues out;
    addColumn(out, "student_id", studentId);
    addColumn(out, "subject_id", subjectId);
    addColumn(out, "term", term);
    addColumn(out, "grade", grade);
    addColumn(out, "rowid", rowid);
    return out;
}

// Unlike in exams, bounds are required here and cannot be NULL.
const TableInfo DistributionPresetPatch::table {
    "distribution_presets", {"name", "bounds"}, {"id", "name", "bounds", "is_default"}, {"id"}};
ColumnValues DistributionPresetPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "name", name);
    addColumn(out, "bounds", bounds);
    addColumn(out, "is_default", isDefault);
    return out;
}

// label is the only column that may be NULL. Unlike in school_classes, created_at is required, so
// the caller must supply it.
const TableInfo CheckpointPatch::table {"checkpoints",
    {"class_id", "class_name", "start_year", "created_at", "kind", "payload"},
    {"id", "class_id", "class_name", "start_year", "created_at", "kind", "payload"}, {"id"}};
ColumnValues CheckpointPatch::columns() const
{
    ColumnValues out;
    addColumn(out, "id", id);
    addColumn(out, "class_id", classId);
    addColumn(out, "class_name", className);
    addColumn(out, "start_year", startYear);
    addColumn(out, "created_at", createdAt);
    addColumn(out, "kind", kind);
    addColumn(out, "label", label);
    addColumn(out, "payload", payload);
    return out;
}

SchoolClassPatch toPatch(const SchoolClass& r)
{
    // Values are matched to the patch members by position, so the order here must follow their
    // declaration. Each one becomes present, which keeps the original id and creation time.
    return {r.id, r.name, r.startYear, r.secondHalfStart, r.createdAt};
}
StudentPatch toPatch(const Student& r)
{
    // An empty picture or deactivatedAt still counts as present, so it is written as NULL
    // explicitly.
    return {r.id, r.classId, r.firstName, r.lastName, r.picture, r.avatarSeed, r.active, r.deactivatedAt};
}
SubjectPatch toPatch(const Subject& r)
{
    return {r.id, r.classId, r.name, r.position};
}
TrackPatch toPatch(const Track& r)
{
    return {r.id, r.subjectId, r.name, r.weight, r.position};
}
ExamPatch toPatch(const Exam& r)
{
    return {r.id, r.trackId, r.name, r.date, r.mode, r.totalPoints, r.bounds, r.createdAt};
}
GradeEntryPatch toPatch(const GradeEntry& r)
{
    // The trailing {} leaves rowid absent, so it never enters the SQL and SQLite assigns it.
    return {r.examId, r.studentId, r.state, r.grade, r.tendency, r.points, {}};
}
TermGradePatch toPatch(const TermGrade& r)
{
    return {r.studentId, r.subjectId, r.term, r.grade, {}};
}

} // namespace kladdora
