// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/framework/routes.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kladdora {

namespace {

// Translates between locations and route patterns, with this table as the one source for both
// directions. buildPath fills a row's parameters with ids, while RouteMatch::of compares a
// location with the rows and keeps the parameters as text until valid(), classId() or childId()
// parses them. Both split their text with segments(), so a path that was built matches the row it
// came from.
constexpr RouteDefinition kRoutes[] = {
    {RoutePattern::start, "/", false},
    {RoutePattern::deletedClasses, "/deleted-classes", false},
    {RoutePattern::settings, "/settings", false},
    {RoutePattern::schoolClass, "/classes/:classId", false},
    {RoutePattern::checkpoints, "/classes/:classId/checkpoints", true},
    {RoutePattern::subject, "/classes/:classId/subjects/:subjectId", true},
    {RoutePattern::student, "/classes/:classId/students/:studentId", true},
    {RoutePattern::exam, "/classes/:classId/exams/:examId", true},
};

// Tells the class id apart from the child id: a parameter segment with another name is stored as
// childParam.
const QString kClassParameter = QStringLiteral(":classId");

// Null for a pattern without a row, such as unknown, so callers check before reading the result.
const RouteDefinition* definitionOf(RoutePattern pattern)
{
    for (const RouteDefinition& route : kRoutes) {
        if (route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

bool isParameter(const QString& segment)
{
    return segment.startsWith(QLatin1Char(':'));
}

// The path part of a location without query or fragment, split into its
// non-empty segments.
QStringList segments(const QString& location)
{
    // Every screen change splits a few locations: no pattern to compile.
    QStringView path = location;
    // Without a query or fragment the search stops at the end and the whole path is kept.
    const auto cut = std::find_if(path.begin(), path.end(), [](QChar c) { return c == u'?' || c == u'#'; });
    path = path.first(cut - path.begin());
    QStringList parts;
    // Skipping empty parts makes "/classes/7/" equal to "/classes/7", and leaves "/" with no
    // segments at all.
    for (const QStringView part : path.split(u'/', Qt::SkipEmptyParts))
        parts.append(part.toString());
    return parts;
}

} // namespace

std::span<const RouteDefinition> routeTable()
{
    return kRoutes;
}

QString routePatternText(RoutePattern pattern)
{
    const RouteDefinition* route = definitionOf(pattern);
    return route ? QString::fromLatin1(route->text) : QString();
}

bool isClassChild(RoutePattern pattern)
{
    const RouteDefinition* route = definitionOf(pattern);
    return route && route->classChild;
}

// Walks the row's segments, copying fixed ones and taking the next id for each parameter: exam
// with {7, 3} gives "/classes/7/exams/3". The number of ids must fit the row exactly, otherwise it
// throws.
QString buildPath(RoutePattern pattern, std::initializer_list<std::int64_t> ids)
{
    const RouteDefinition* route = definitionOf(pattern);
    if (!route)
        throw std::invalid_argument("buildPath: no route for this pattern");
    QString path;
    auto id = ids.begin();
    for (const QString& segment : segments(QString::fromLatin1(route->text))) {
        path += QLatin1Char('/');
        if (!isParameter(segment)) {
            path += segment;
            continue;
        }
        if (id == ids.end())
            throw std::invalid_argument("buildPath: too few ids for the route");
        path += QString::number(*id++);
    }
    if (id != ids.end())
        throw std::invalid_argument("buildPath: too many ids for the route");
    // The start route has no segments, so the loop adds nothing and the slash is supplied here.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString Routes::start()
{
    return buildPath(RoutePattern::start);
}

QString Routes::deletedClasses()
{
    return buildPath(RoutePattern::deletedClasses);
}

QString Routes::settings()
{
    return buildPath(RoutePattern::settings);
}

QString Routes::schoolClass(std::int64_t classId)
{
    return buildPath(RoutePattern::schoolClass, {classId});
}

QString Routes::student(std::int64_t classId, std::int64_t studentId)
{
    return buildPath(RoutePattern::student, {classId, studentId});
}

QString Routes::exam(std::int64_t classId, std::int64_t examId)
{
    return buildPath(RoutePattern::exam, {classId, examId});
}

QString Routes::subject(std::int64_t classId, std::int64_t subjectId)
{
    return buildPath(RoutePattern::subject, {classId, subjectId});
}

QString Routes::checkpoints(std::int64_t classId)
{
    return buildPath(RoutePattern::checkpoints, {classId});
}

std::optional<std::int64_t> parseDecimalId(const QString& segment)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < segment.size() && (segment[i] == QLatin1Char('-') || segment[i] == QLatin1Char('+'))) {
        negative = segment[i] == QLatin1Char('-');
        ++i;
    }
    // Covers both empty text and a sign with no digits after it.
    if (i == segment.size())
        return std::nullopt;
    // Accumulate negatively so that the smallest value fits as well.
    std::int64_t value = 0;
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    for (; i < segment.size(); ++i) {
        const QChar c = segment[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Checked before multiplying, because signed overflow is undefined. Division rounds toward
        // zero, giving the lowest value that still has room for this digit: after
        // 922337203685477580 an 8 just fits, a 9 is refused.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // out of range.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// Looks only at the first two segments and not at the table, so "/classes/7/other" still answers 7
// although no route matches it.
std::optional<std::int64_t> classIdFromPath(const QString& path)
{
    const QStringList parts = segments(path);
    if (parts.size() < 2 || parts[0] != QLatin1String("classes"))
        return std::nullopt;
    return parseDecimalId(parts[1]);
}

RouteMatch RouteMatch::of(const QString& location)
{
    RouteMatch match;
    match.path = location;
    const QStringList parts = segments(location);
    for (const RouteDefinition& route : kRoutes) {
        const QStringList pattern = segments(QString::fromLatin1(route.text));
        if (pattern.size() != parts.size())
            continue;
        // A fresh copy for each row, so that parameters captured before a mismatch are not carried
        // along: "/classes/7/exams/3" stores "7" while trying the subject row, then fails on
        // "subjects".
        RouteMatch candidate = match;
        bool matches = true;
        for (qsizetype i = 0; matches && i < pattern.size(); ++i) {
            if (pattern[i] == kClassParameter)
                candidate.classParam = parts[i];
            else if (isParameter(pattern[i]))
                candidate.childParam = parts[i];
            else
                matches = pattern[i] == parts[i];
        }
        if (matches) {
            candidate.pattern = route.pattern;
            return candidate;
        }
    }
    // The pattern is still unknown here, but the path is set, so the not-found screen can show it.
    return match;
}

bool RouteMatch::valid() const
{
    const RouteDefinition* route = definitionOf(pattern);
    if (!route)
        return false;
    const QString text = QString::fromLatin1(route->text);
    const bool hasClass = text.contains(kClassParameter);
    // Counts colons, leaving out the one of the class parameter: the exam row has two, so a child
    // id is required; the class row has one, so it is not.
    const bool hasChild = text.count(QLatin1Char(':')) > (hasClass ? 1 : 0);
    return (!hasClass || classId().has_value()) && (!hasChild || childId().has_value());
}

} // namespace kladdora
