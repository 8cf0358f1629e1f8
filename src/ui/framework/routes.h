// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's locations. Every screen that navigates builds its target with
// these path builders; the router maps a location back to a route pattern and
// its integer parameters.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace kladdora {

struct Routes {
    static QString start();
    static QString deletedClasses();
    static QString settings();

    // "/classes/7"
    static QString schoolClass(std::int64_t classId);
    // "/classes/7/students/12"
    static QString student(std::int64_t classId, std::int64_t studentId);
    // "/classes/7/exams/3"
    static QString exam(std::int64_t classId, std::int64_t examId);
    // "/classes/7/subjects/4"
    static QString subject(std::int64_t classId, std::int64_t subjectId);
    // "/classes/7/checkpoints"
    static QString checkpoints(std::int64_t classId);
};

// A path segment as a decimal integer ("12", "-3"); none for anything else
// (empty, other characters, out of range).
std::optional<std::int64_t> parseDecimalId(const QString& segment);

// The class a location belongs to: the second segment of a path whose first
// segment is "classes", parsed as a decimal integer; none otherwise.
std::optional<std::int64_t> classIdFromPath(const QString& path);

// The route patterns of the program. A page is identified by its pattern,
// not by the ids in the location.
enum class RoutePattern {
    start, // "/"
    deletedClasses, // "/deleted-classes"
    settings, // "/settings"
    schoolClass, // "/classes/:classId"
    checkpoints, // "/classes/:classId/checkpoints"
    subject, // "/classes/:classId/subjects/:subjectId"
    student, // "/classes/:classId/students/:studentId"
    exam, // "/classes/:classId/exams/:examId"
    unknown, // no route matches
};

// One route of the program: its pattern, the pattern's text with ":name"
// parameters (":classId" and one child id at the most), and whether its page
// lies over the class screen of its class.
struct RouteDefinition {
    RoutePattern pattern;
    const char* text;
    bool classChild;
};

// Every route of the program, declared once; the path builders, the matching
// of locations and the shell's page table all read it.
std::span<const RouteDefinition> routeTable();

// The pattern as written in the route table, e.g. "/classes/:classId/exams/:examId".
QString routePatternText(RoutePattern pattern);

// A child route lies over the class screen of its class.
bool isClassChild(RoutePattern pattern);

// The location of `pattern` with its parameters filled in, in their order.
QString buildPath(RoutePattern pattern, std::initializer_list<std::int64_t> ids = {});

// A location matched against the route table. Parameters stay text until a
// page is built from them; `valid()` tells whether all of them are decimal
// integers.
struct RouteMatch {
    RoutePattern pattern = RoutePattern::unknown;
    QString path;
    QString classParam;
    QString childParam; // subject, student or exam id

    static RouteMatch of(const QString& location);

    std::optional<std::int64_t> classId() const { return parseDecimalId(classParam); }
    std::optional<std::int64_t> childId() const { return parseDecimalId(childParam); }
    bool valid() const;
};

} // namespace kladdora
