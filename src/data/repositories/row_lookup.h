// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads of single rows by id for the repositories. Each expects exactly one
// row and throws RowMissingError ("No student with id 7") when there is
// none, so an operation on a missing id fails before it writes anything.

#include "data/database/app_database.h"
#include "data/database/rows.h"

#include <cstdint>

namespace kladdora {

SchoolClass readClass(SqlContext& ctx, std::int64_t classId);
Student readStudent(SqlContext& ctx, std::int64_t studentId);
Subject readSubject(SqlContext& ctx, std::int64_t subjectId);
Track readTrack(SqlContext& ctx, std::int64_t trackId);
Exam readExam(SqlContext& ctx, std::int64_t examId);

// The class that owns a track or an exam (through the track's subject).
std::int64_t classOfTrack(SqlContext& ctx, std::int64_t trackId);
std::int64_t classOfExam(SqlContext& ctx, std::int64_t examId);

// Fails with std::invalid_argument when the student or subject exists but
// belongs to another class: grades of one class must never point into another.
void requireStudentOfClass(SqlContext& ctx, std::int64_t studentId, std::int64_t classId);
void requireSubjectOfClass(SqlContext& ctx, std::int64_t subjectId, std::int64_t classId);

} // namespace kladdora
