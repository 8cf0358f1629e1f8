// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One immutable record per table, with exactly the table's columns, and the
// column lists used to read them.

#include "domain/grading_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kladdora {

class Statement;

// Why a checkpoint was taken.
enum class CheckpointKind {
    sessionStart, // before the first change of a class after the data was opened
    manual, // on the teacher's request
    beforeRestore, // before another checkpoint was restored over the class
    beforeDelete, // before the class was deleted
};
QString toName(CheckpointKind kind);
// Throws std::invalid_argument for a name that is not a kind.
CheckpointKind checkpointKindFromName(QStringView name);

struct SchoolClass {
    std::int64_t id = 0;
    QString name;
    std::int64_t startYear = 0; // calendar year in which the school year begins
    QDateTime secondHalfStart;
    QDateTime createdAt;

    static const char* const columns;
    static SchoolClass read(const Statement& st, int first = 0);
    bool operator==(const SchoolClass&) const = default;
};

struct Student {
    std::int64_t id = 0;
    std::int64_t classId = 0;
    QString firstName;
    QString lastName;
    std::optional<QString> picture; // file name in the picture store
    QString avatarSeed;
    bool active = true;
    std::optional<QDateTime> deactivatedAt;

    static const char* const columns;
    static Student read(const Statement& st, int first = 0);
    bool operator==(const Student&) const = default;
};

struct Subject {
    std::int64_t id = 0;
    std::int64_t classId = 0;
    QString name;
    std::int64_t position = 0;

    static const char* const columns;
    static Subject read(const Statement& st, int first = 0);
    bool operator==(const Subject&) const = default;
};

struct Track {
    std::int64_t id = 0;
    std::int64_t subjectId = 0;
    QString name;
    double weight = 1.0;
    std::int64_t position = 0;

    static const char* const columns;
    static Track read(const Statement& st, int first = 0);
    bool operator==(const Track&) const = default;
};

struct Exam {
    std::int64_t id = 0;
    std::int64_t trackId = 0;
    QString name;
    QDateTime date;
    GradingMode mode = GradingMode::direct;
    std::optional<double> totalPoints;
    std::optional<QList<double>> bounds;
    QDateTime createdAt;

    static const char* const columns;
    static Exam read(const Statement& st, int first = 0);
    bool operator==(const Exam&) const = default;
};

struct GradeEntry {
    std::int64_t examId = 0;
    std::int64_t studentId = 0;
    GradeState state = GradeState::graded;
    std::optional<std::int64_t> grade;
    std::int64_t tendency = 0; // the tendency's offset: -1 plus, 0 none, +1 minus
    std::optional<double> points;

    static const char* const columns;
    static GradeEntry read(const Statement& st, int first = 0);
    bool operator==(const GradeEntry&) const = default;
};

struct TermGrade {
    std::int64_t studentId = 0;
    std::int64_t subjectId = 0;
    Term term = Term::midterm;
    std::int64_t grade = 0;

    static const char* const columns;
    static TermGrade read(const Statement& st, int first = 0);
    bool operator==(const TermGrade&) const = default;
};

struct DistributionPreset {
    std::int64_t id = 0;
    QString name;
    QList<double> bounds;
    bool isDefault = false;

    static const char* const columns;
    static DistributionPreset read(const Statement& st, int first = 0);
    bool operator==(const DistributionPreset&) const = default;
};

struct Checkpoint {
    std::int64_t id = 0;
    std::int64_t classId = 0;
    QString className;
    std::int64_t startYear = 0;
    QDateTime createdAt;
    CheckpointKind kind = CheckpointKind::manual;
    std::optional<QString> label;
    QString payload;

    static const char* const columns;
    static Checkpoint read(const Statement& st, int first = 0);
    bool operator==(const Checkpoint&) const = default;
};

} // namespace kladdora
