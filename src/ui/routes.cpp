/*
 * Builds the locations of the class screens and reads locations back. The Routes functions append
 * decimal ids to fixed words, as in /classes/7/exams/3. In the other direction, RouteMatch::of
 * splits a location into segments, chooses a pattern by their number and fixed words, and keeps
 * the id segments as text. Matching does not look at whether an id is a number: valid() decides
 * that afterwards, so a location can have a known pattern and still be invalid.
 */
#include "ui/routes.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace kladdora {

namespace {

QString id(std::int64_t value)
{
    return QString::number(value);
}

QString classPath(std::int64_t classId)
{
    return QStringLiteral("/classes/") + id(classId);
}

// The path part of a location without query or fragment, split into its
// non-empty segments.
QStringList segments(const QString& location)
{
    QString path = location;
    const auto cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    // Whichever of the two characters comes first ends the path: "/classes/7?a=1#b" becomes
    // "/classes/7". With neither present the index is -1 and the whole text is kept.
    if (cut >= 0)
        path.truncate(cut);
    // Leading, trailing and doubled slashes leave no segment, so "/classes//7/" gives the same two
    // parts as "/classes/7", while "/" and an empty location give none.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString Routes::schoolClass(std::int64_t classId)
{
    return classPath(classId);
}

QString Routes::student(std::int64_t classId, std::int64_t studentId)
{
    return classPath(classId) + QStringLiteral("/students/") + id(studentId);
}

QString Routes::exam(std::int64_t classId, std::int64_t examId)
{
    return classPath(classId) + QStringLiteral("/exams/") + id(examId);
}

QString Routes::subject(std::int64_t classId, std::int64_t subjectId)
{
    return classPath(classId) + QStringLiteral("/subjects/") + id(subjectId);
}

QString Routes::checkpoints(std::int64_t classId)
{
    return classPath(classId) + QStringLiteral("/checkpoints");
}

// Takes one optional sign followed by ASCII digits to the end, and refuses anything else, spaces
// included. Leading zeros are accepted, so "+007" gives 7.
std::optional<std::int64_t> parseDecimalId(const QString& segment)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < segment.size() && (segment[i] == QLatin1Char('-') || segment[i] == QLatin1Char('+'))) {
        negative = segment[i] == QLatin1Char('-');
        ++i;
    }
    // Refuses an empty segment as well as a lone sign.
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
        // Checked before the multiplication, because signed overflow is undefined. The division
        // rounds towards zero, which gives the smallest value that still has room for the digit.
        // At -922337203685477580 a further 8 is accepted and reaches the minimum exactly, while
        // for a 9 the limit is -922337203685477579 and the number is refused.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "-9223372036854775808" is accepted, the same
        // digits without the minus are not.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<std::int64_t> classIdFromPath(const QString& path)
{
    const QStringList parts = segments(path);
    // Further segments are allowed, so the class id is also found in "/classes/7/exams/3".
    if (parts.size() < 2 || parts[0] != QLatin1String("classes"))
        return std::nullopt;
    return parseDecimalId(parts[1]);
}

QString routePatternText(RoutePattern pattern)
{
    switch (pattern) {
    case RoutePattern::start:
        return QStringLiteral("/");
    case RoutePattern::deletedClasses:
        return QStringLiteral("/deleted-classes");
    case RoutePattern::settings:
        return QStringLiteral("/settings");
    case RoutePattern::schoolClass:
        return QStringLiteral("/classes/:classId");
    case RoutePattern::checkpoints:
        return QStringLiteral("/classes/:classId/checkpoints");
    case RoutePattern::subject:
        return QStringLiteral("/classes/:classId/subjects/:subjectId");
    case RoutePattern::student:
        return QStringLiteral("/classes/:classId/students/:studentId");
    case RoutePattern::exam:
        return QStringLiteral("/classes/:classId/exams/:examId");
    case RoutePattern::unknown:
        break;
    }
    return {};
}

bool isClassChild(RoutePattern pattern)
{
    switch (pattern) {
    case RoutePattern::checkpoints:
    case RoutePattern::subject:
    case RoutePattern::student:
    case RoutePattern::exam:
        return true;
    // The class page itself counts as no child. A new pattern below a class must be added above,
    // or it ends up here.
    default:
        return false;
    }
}

RouteMatch RouteMatch::of(const QString& location)
{
    RouteMatch match;
    // Keeps the location as given, with query and fragment; only the segments below are free of
    // them.
    match.path = location;
    const QStringList parts = segments(location);
    const auto n = parts.size();

    if (n == 0) {
        match.pattern = RoutePattern::start;
    } else if (n == 1 && parts[0] == QLatin1String("deleted-classes")) {
        match.pattern = RoutePattern::deletedClasses;
    } else if (n == 1 && parts[0] == QLatin1String("settings")) {
        match.pattern = RoutePattern::settings;
    } else if (n >= 2 && parts[0] == QLatin1String("classes")) {
        match.classParam = parts[1];
        if (n == 2) {
            match.pattern = RoutePattern::schoolClass;
        } else if (n == 3 && parts[2] == QLatin1String("checkpoints")) {
            match.pattern = RoutePattern::checkpoints;
        } else if (n == 4) {
            match.childParam = parts[3];
            if (parts[2] == QLatin1String("subjects"))
                match.pattern = RoutePattern::subject;
            else if (parts[2] == QLatin1String("students"))
                match.pattern = RoutePattern::student;
            else if (parts[2] == QLatin1String("exams"))
                match.pattern = RoutePattern::exam;
        }
    }
    // A location such as "/classes/7/other/3" has filled both parameters before its third segment
    // turns out to match nothing. Clearing them keeps ids out of an unknown match.
    if (match.pattern == RoutePattern::unknown) {
        match.classParam.clear();
        match.childParam.clear();
    }
    return match;
}

bool RouteMatch::valid() const
{
    switch (pattern) {
    case RoutePattern::start:
    case RoutePattern::deletedClasses:
    case RoutePattern::settings:
        return true;
    case RoutePattern::schoolClass:
    case RoutePattern::checkpoints:
        return classId().has_value();
    case RoutePattern::subject:
    case RoutePattern::student:
    case RoutePattern::exam:
        // A page below a class needs both ids; one missing value makes the whole location invalid.
        return classId().has_value() && childId().has_value();
    case RoutePattern::unknown:
        break;
    }
    return false;
}

} // namespace kladdora
