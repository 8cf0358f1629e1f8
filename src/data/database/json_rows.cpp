// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/json_rows.h"

#include "data/errors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kladdora {

namespace {

// Converts class-data rows to JSON objects and back. Writing goes through small helpers that turn
// Qt strings and date-times into JSON values and empty optionals into null. Reading wraps the
// object in a Reader, whose getters look up a key, check the JSON type and throw an
// InvalidDataError naming the row type and field. Required and optional getters share the same
// private conversions, so both apply the same checks. The two directions are linked only by their
// key strings, so a key must be changed on both sides together.
Json timeJson(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

// Serves types that Json can hold directly, such as double. For optional strings and date-times
// the plain overloads below win, because a non-template function is preferred when both match
// equally well.
template <typename T> Json optJson(const std::optional<T>& v)
{
    return v ? Json(*v) : Json(nullptr);
}
Json optJson(const std::optional<QString>& v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}
Json optJson(const std::optional<QDateTime>& v)
{
    return v ? timeJson(*v) : Json(nullptr);
}

Json str(const QString& s)
{
    return s.toStdString();
}

// Reads fields of one JSON object, naming the row type in errors.
class Reader {
public:
    // Keeps only a reference to the JSON and the type pointer, so both must outlive the Reader.
    // The object check comes first, so that other JSON is reported as such and not as a missing
    // field.
    Reader(const Json& json, const char* type)
        : json_(json)
        , type_(type)
    {
        if (!json.is_object())
            fail("", "is not an object");
    }

    // Treats a missing key and an explicit null alike. The returned pointer refers into the JSON
    // object and owns nothing.
    const Json* field(const char* key) const
    {
        auto it = json_.find(key);
        return it == json_.end() || it->is_null() ? nullptr : &*it;
    }
    const Json& required(const char* key) const
    {
        const Json* v = field(key);
        if (!v)
            fail(key, "is missing");
        return *v;
    }

    std::int64_t integer(const char* key) const { return integerOf(key, required(key)); }
    std::optional<std::int64_t> optInteger(const char* key) const
    {
        const Json* v = field(key);
        return v ? std::optional(integerOf(key, *v)) : std::nullopt;
    }
    double real(const char* key) const { return realOf(key, required(key)); }
    std::optional<double> optReal(const char* key) const
    {
        const Json* v = field(key);
        return v ? std::optional(realOf(key, *v)) : std::nullopt;
    }
    QString text(const char* key) const { return textOf(key, required(key)); }
    std::optional<QString> optText(const char* key) const
    {
        const Json* v = field(key);
        return v ? std::optional(textOf(key, *v)) : std::nullopt;
    }
    bool boolean(const char* key) const
    {
        const Json& v = required(key);
        if (!v.is_boolean())
            fail(key, "is not a boolean");
        return v.get<bool>();
    }
    QDateTime time(const char* key) const { return timeOf(key, required(key)); }
    std::optional<QDateTime> optTime(const char* key) const
    {
        const Json* v = field(key);
        return v ? std::optional(timeOf(key, *v)) : std::nullopt;
    }
    // A null gives nullopt, while an empty array gives a present but empty list; the two stay
    // distinct, as they do when an exam is written.
    std::optional<QList<double>> optBounds(const char* key) const
    {
        const Json* v = field(key);
        if (!v)
            return std::nullopt;
        if (!v->is_array())
            fail(key, "is not an array");
        QList<double> bounds;
        for (const auto& e : *v)
            bounds.append(realOf(key, e));
        return bounds;
    }
    // Expects fromName to throw std::invalid_argument for an unknown name and rethrows that as an
    // InvalidDataError with the key. The temporary message string lives until fail has copied its
    // text into the exception.
    template <typename F> auto enumeration(const char* key, F fromName) const
    {
        const QString name = text(key);
        try {
            return fromName(name);
        } catch (const std::invalid_argument&) {
            fail(key, ("has an unknown value \"" + name.toStdString() + "\"").c_str());
        }
    }

    // An empty key means the whole object is at fault. Examples: 'Invalid Exam field "mode": is
    // missing' and 'Invalid Exam: is not an object'.
    [[noreturn]] void fail(const char* key, const char* what) const
    {
        throw InvalidDataError(std::string("Invalid ") + type_
            + (*key ? std::string(" field \"") + key + "\"" : std::string()) + ": " + what);
    }

private:
    std::int64_t integerOf(const char* key, const Json& v) const
    {
        // The parser keeps integers above INT64_MAX as unsigned; read as
        // signed they would wrap around to negative ids.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                fail(key, "is out of range");
            return static_cast<std::int64_t>(v.get<std::uint64_t>());
        }
        // This test is also true for unsigned numbers, so the unsigned range check has to come
        // before it.
        if (v.is_number_integer())
            return v.get<std::int64_t>();
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // Accepts a float only if it is a whole number: 3.0 reads as 3, while 3.5 falls
            // through to the error. The limit lies just below 2^53 (about 9.007e15), up to which a
            // double holds every integer exactly, so the cast neither rounds nor overflows.
            if (std::isfinite(d) && std::floor(d) == d && std::abs(d) < 9.0e15)
                return static_cast<std::int64_t>(d);
        }
        fail(key, "is not an integer");
    }
    // Integers pass too, so a weight written as 2 reads as 2.0.
    double realOf(const char* key, const Json& v) const
    {
        if (!v.is_number())
            fail(key, "is not a number");
        return v.get<double>();
    }
    QString textOf(const char* key, const Json& v) const
    {
        if (!v.is_string())
            fail(key, "is not a string");
        return QString::fromStdString(v.get<std::string>());
    }
    QDateTime timeOf(const char* key, const Json& v) const
    {
        // Text may carry its own UTC offset, so it is converted to local time, which the numeric
        // branch yields as well.
        if (v.is_string()) {
            const QString s = QString::fromStdString(v.get<std::string>());
            QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (!t.isValid())
                fail(key, "is not an ISO-8601 date-time");
            return t.toLocalTime();
        }
        // Going through integerOf applies the same integer and range checks as for ids, so 1500.5
        // is refused and not truncated.
        return QDateTime::fromMSecsSinceEpoch(integerOf(key, v), Qt::LocalTime);
    }

    const Json& json_;
    const char* type_;
};

} // namespace

Json toJson(const SchoolClass& r)
{
    // A brace list whose elements are all pairs starting with a string becomes a JSON object. The
    // ordered Json type keeps the keys in the order written here.
    return Json {{"id", r.id}, {"name", str(r.name)}, {"startYear", r.startYear},
        {"secondHalfStart", timeJson(r.secondHalfStart)}, {"createdAt", timeJson(r.createdAt)}};
}

Json toJson(const Student& r)
{
    return Json {{"id", r.id}, {"classId", r.classId}, {"firstName", str(r.firstName)}, {"lastName", str(r.lastName)},
        {"picture", optJson(r.picture)}, {"avatarSeed", str(r.avatarSeed)}, {"active", r.active},
        {"deactivatedAt", optJson(r.deactivatedAt)}};
}

Json toJson(const Subject& r)
{
    return Json {{"id", r.id}, {"classId", r.classId}, {"name", str(r.name)}, {"position", r.position}};
}

Json toJson(const Track& r)
{
    return Json {{"id", r.id}, {"subjectId", r.subjectId}, {"name", str(r.name)}, {"weight", r.weight},
        {"position", r.position}};
}

Json toJson(const Exam& r)
{
    // Stays null when the exam has no bounds; present but empty bounds become [].
    Json bounds = nullptr;
    if (r.bounds) {
        bounds = Json::array();
        for (double b : *r.bounds)
            bounds.push_back(b);
    }
    return Json {{"id", r.id}, {"trackId", r.trackId}, {"name", str(r.name)}, {"date", timeJson(r.date)},
        {"mode", str(toName(r.mode))}, {"totalPoints", optJson(r.totalPoints)}, {"bounds", bounds},
        {"createdAt", timeJson(r.createdAt)}};
}

Json toJson(const GradeEntry& r)
{
    return Json {{"examId", r.examId}, {"studentId", r.studentId}, {"state", str(toName(r.state))},
        {"grade", optJson(r.grade)}, {"tendency", r.tendency}, {"points", optJson(r.points)}};
}

Json toJson(const TermGrade& r)
{
    return Json {
        {"studentId", r.studentId}, {"subjectId", r.subjectId}, {"term", str(toName(r.term))}, {"grade", r.grade}};
}

SchoolClass schoolClassFromJson(const Json& json)
{
    Reader r(json, "SchoolClass");
    // The values fill the struct by position, so their order must follow its member declarations;
    // two swapped integers would still compile. Braced lists are evaluated left to right, so with
    // several bad fields the first one listed is reported.
    return SchoolClass {
        r.integer("id"), r.text("name"), r.integer("startYear"), r.time("secondHalfStart"), r.time("createdAt")};
}

Student studentFromJson(const Json& json)
{
    Reader r(json, "Student");
    return Student {r.integer("id"), r.integer("classId"), r.text("firstName"), r.text("lastName"),
        r.optText("picture"), r.text("avatarSeed"), r.boolean("active"), r.optTime("deactivatedAt")};
}

Subject subjectFromJson(const Json& json)
{
    Reader r(json, "Subject");
    return Subject {r.integer("id"), r.integer("classId"), r.text("name"), r.integer("position")};
}

Track trackFromJson(const Json& json)
{
    Reader r(json, "Track");
    return Track {r.integer("id"), r.integer("subjectId"), r.text("name"), r.real("weight"), r.integer("position")};
}

Exam examFromJson(const Json& json)
{
    Reader r(json, "Exam");
    return Exam {r.integer("id"), r.integer("trackId"), r.text("name"), r.time("date"),
        r.enumeration("mode", gradingModeFromName), r.optReal("totalPoints"), r.optBounds("bounds"),
        r.time("createdAt")};
}

GradeEntry gradeEntryFromJson(const Json& json)
{
    Reader r(json, "GradeEntry");
    // Only grade and points may be null or missing here; a missing tendency is an error and does
    // not default to 0.
    return GradeEntry {r.integer("examId"), r.integer("studentId"), r.enumeration("state", gradeStateFromName),
        r.optInteger("grade"), r.integer("tendency"), r.optReal("points")};
}

TermGrade termGradeFromJson(const Json& json)
{
    Reader r(json, "TermGrade");
    return TermGrade {
        r.integer("studentId"), r.integer("subjectId"), r.enumeration("term", termFromName), r.integer("grade")};
}

} // namespace kladdora
