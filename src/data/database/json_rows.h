// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JSON object form of the class-data rows, used inside class snapshots.
// Keys are the fields' names in field order; date-times are milliseconds
// since the epoch (an ISO-8601 string is accepted when reading); a missing
// key reads as null, which is an error for a field that cannot be empty.
// Readers throw InvalidDataError for anything malformed.

#include "data/database/rows.h"

#include <nlohmann/json.hpp>

namespace kladdora {

using Json = nlohmann::ordered_json;

Json toJson(const SchoolClass& row);
Json toJson(const Student& row);
Json toJson(const Subject& row);
Json toJson(const Track& row);
Json toJson(const Exam& row);
Json toJson(const GradeEntry& row);
Json toJson(const TermGrade& row);

SchoolClass schoolClassFromJson(const Json& json);
Student studentFromJson(const Json& json);
Subject subjectFromJson(const Json& json);
Track trackFromJson(const Json& json);
Exam examFromJson(const Json& json);
GradeEntry gradeEntryFromJson(const Json& json);
TermGrade termGradeFromJson(const Json& json);

} // namespace kladdora
