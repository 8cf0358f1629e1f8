// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Partial rows for inserts and updates. Every column is either absent or
// present with a value (for a nullable column the value may be empty). An
// insert writes the present columns and lets the database fill in the rest;
// an update writes only the present columns. Inserts are checked before any
// SQL runs: a missing required column, or an empty value for a column that
// cannot be NULL, is an InvalidDataError naming the column.

#include "data/database/app_database.h"
#include "data/database/rows.h"
#include "data/database/sqlite.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>
#include <vector>

namespace kladdora {

template <typename T> class Value {
public:
    Value() = default;
    Value(T value)
        : value_(std::move(value))
    {
    }
    template <typename U,
        typename = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Value>>>
    Value(U&& value)
        : value_(T(std::forward<U>(value)))
    {
    }
    static Value absent() { return Value(); }

    bool present() const { return value_.has_value(); }
    const T& get() const { return *value_; }

private:
    std::optional<T> value_;
};

using ColumnValues = std::vector<std::pair<const char*, SqlValue>>;

struct TableInfo {
    const char* name;
    std::vector<const char*> required; // NOT NULL without a default
    std::vector<const char*> notNull; // every NOT NULL column
    std::vector<const char*> primaryKey; // conflict target of insert-or-update
};

enum class InsertMode {
    plain,
    insertOrUpdate, // on a primary-key conflict, update the present columns
};

// Conversions of column values to bound parameters.
SqlValue toSqlValue(std::int64_t v);
SqlValue toSqlValue(double v);
SqlValue toSqlValue(bool v);
SqlValue toSqlValue(const QString& v);
SqlValue toSqlValue(const QDateTime& v);
SqlValue toSqlValue(const QList<double>& bounds);
SqlValue toSqlValue(GradingMode v);
SqlValue toSqlValue(GradeState v);
SqlValue toSqlValue(Term v);
SqlValue toSqlValue(CheckpointKind v);
template <typename T> SqlValue toSqlValue(const std::optional<T>& v)
{
    return v ? toSqlValue(*v) : SqlValue(nullptr);
}

template <typename T> void addColumn(ColumnValues& out, const char* column, const Value<T>& value)
{
    if (value.present())
        out.emplace_back(column, toSqlValue(value.get()));
}

// Inserts the present columns; returns the new row id.
std::int64_t insertRow(
    SqlContext& ctx, const TableInfo& table, const ColumnValues& values, InsertMode mode = InsertMode::plain);
// Updates the present columns of the rows matching `where` (SQL with `?`
// placeholders bound to `whereArgs`); returns the number of changed rows.
int updateRows(SqlContext& ctx, const TableInfo& table, const ColumnValues& values, const char* where,
    const std::vector<SqlValue>& whereArgs);

struct SchoolClassPatch {
    Value<std::int64_t> id;
    Value<QString> name;
    Value<std::int64_t> startYear;
    Value<QDateTime> secondHalfStart;
    Value<QDateTime> createdAt;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct StudentPatch {
    Value<std::int64_t> id;
    Value<std::int64_t> classId;
    Value<QString> firstName;
    Value<QString> lastName;
    Value<std::optional<QString>> picture;
    Value<QString> avatarSeed;
    Value<bool> active;
    Value<std::optional<QDateTime>> deactivatedAt;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct SubjectPatch {
    Value<std::int64_t> id;
    Value<std::int64_t> classId;
    Value<QString> name;
    Value<std::int64_t> position;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct TrackPatch {
    Value<std::int64_t> id;
    Value<std::int64_t> subjectId;
    Value<QString> name;
    Value<double> weight;
    Value<std::int64_t> position;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct ExamPatch {
    Value<std::int64_t> id;
    Value<std::int64_t> trackId;
    Value<QString> name;
    Value<QDateTime> date;
    Value<GradingMode> mode;
    Value<std::optional<double>> totalPoints;
    Value<std::optional<QList<double>>> bounds;
    Value<QDateTime> createdAt;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct GradeEntryPatch {
    Value<std::int64_t> examId;
    Value<std::int64_t> studentId;
    Value<GradeState> state;
    Value<std::optional<std::int64_t>> grade;
    Value<std::int64_t> tendency;
    Value<std::optional<double>> points;
    Value<std::int64_t> rowid; // SQLite's implicit row id; never set by the program

    static const TableInfo table;
    ColumnValues columns() const;
};

struct TermGradePatch {
    Value<std::int64_t> studentId;
    Value<std::int64_t> subjectId;
    Value<Term> term;
    Value<std::int64_t> grade;
    Value<std::int64_t> rowid;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct DistributionPresetPatch {
    Value<std::int64_t> id;
    Value<QString> name;
    Value<QList<double>> bounds;
    Value<bool> isDefault;

    static const TableInfo table;
    ColumnValues columns() const;
};

struct CheckpointPatch {
    Value<std::int64_t> id;
    Value<std::int64_t> classId;
    Value<QString> className;
    Value<std::int64_t> startYear;
    Value<QDateTime> createdAt;
    Value<CheckpointKind> kind;
    Value<std::optional<QString>> label;
    Value<QString> payload;

    static const TableInfo table;
    ColumnValues columns() const;
};

// Partial rows holding every column, for inserting rows with their original ids.
SchoolClassPatch toPatch(const SchoolClass& row);
StudentPatch toPatch(const Student& row);
SubjectPatch toPatch(const Subject& row);
TrackPatch toPatch(const Track& row);
ExamPatch toPatch(const Exam& row);
GradeEntryPatch toPatch(const GradeEntry& row);
TermGradePatch toPatch(const TermGrade& row);

template <typename C> std::int64_t insert(SqlContext& ctx, const C& patch, InsertMode mode = InsertMode::plain)
{
    return insertRow(ctx, C::table, patch.columns(), mode);
}

} // namespace kladdora
