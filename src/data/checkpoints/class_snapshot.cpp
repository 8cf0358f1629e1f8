// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/class_snapshot.h"

#include "data/database/avatar_seed.h"
#include "data/database/bounds_converter.h"
#include "data/database/date_time.h"
#include "data/database/json_rows.h"
#include "data/errors.h"

#include <QHash>
#include <QSet>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kladdora {

namespace {

template <typename Row> QList<Row> readAll(SqlContext& ctx, const std::string& sql, std::int64_t classId)
{
    Statement st = ctx.prepare(sql);
    st.bind(1, classId);
    QList<Row> rows;
    while (st.step())
        rows.append(Row::read(st));
    return rows;
}

// What reading the exams of one capture converts only once per distinct
// stored value. Turning a stored time into a local date-time consults the
// time zone (on Linux without TZ set, a file-system call each time), and
// grading keys are JSON text: together most of a capture's cost. Exams share
// dates, creation seconds and, above all, grading keys.
class ExamValues {
public:
    QDateTime time(std::int64_t seconds)
    {
        const auto it = times_.constFind(seconds);
        if (it != times_.cend())
            return *it;
        return *times_.insert(seconds, fromDbSeconds(seconds));
    }
    QList<double> bounds(const QString& text)
    {
        const auto it = bounds_.constFind(text);
        if (it != bounds_.cend())
            return *it;
        return *bounds_.insert(text, BoundsConverter::fromSql(text));
    }

private:
    QHash<std::int64_t, QDateTime> times_;
    QHash<QString, QList<double>> bounds_;
};

// Exam::read, converting through `values`.
Exam readExam(const Statement& st, ExamValues& values)
{
    const auto boundsText = st.optText(6);
    return Exam {st.requireInt64(0), st.requireInt64(1), st.requireText(2), values.time(st.requireInt64(3)),
        gradingModeFromName(st.requireText(4)), st.optReal(5),
        boundsText ? std::optional(values.bounds(*boundsText)) : std::nullopt, values.time(st.requireInt64(7))};
}

// The grade entry columns with the state also as a number (0 graded,
// 1 absent, NULL for any other text), so the common rows need no text at all;
// the state text itself comes last for the rare row that needs it.
constexpr const char* gradeEntryColumns = R"("exam_id", "student_id", )"
                                          R"(CASE "state" WHEN 'graded' THEN 0 WHEN 'absent' THEN 1 END, )"
                                          R"("grade", "tendency", "points", "state")";

// GradeEntry::read on those columns.
GradeEntry readGradeEntry(const Statement& st)
{
    GradeState state = GradeState::graded;
    if (const auto code = st.optInt64(2))
        state = *code == 0 ? GradeState::graded : GradeState::absent;
    else
        state = gradeStateFromName(st.requireText(6)); // throws for a name that is not a state
    return GradeEntry {
        st.requireInt64(0), st.requireInt64(1), state, st.optInt64(3), st.requireInt64(4), st.optReal(5)};
}

std::string selectFrom(const char* columns, const char* table, const char* where)
{
    return std::string("SELECT ") + columns + " FROM " + table + " WHERE " + where;
}

// The ids of the class's subjects, tracks and exams, as subqueries on ?1.
constexpr const char* subjectIds = "SELECT id FROM subjects WHERE class_id = ?1";
constexpr const char* trackIds
    = "SELECT t.id FROM tracks t JOIN subjects s ON s.id = t.subject_id WHERE s.class_id = ?1";
constexpr const char* examIds = "SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id"
                                " JOIN subjects s ON s.id = t.subject_id WHERE s.class_id = ?1";

std::string in(const char* column, const char* subquery)
{
    return std::string(column) + " IN (" + subquery + ")";
}

// --- encoding ---------------------------------------------------------------
//
// The payload is the compact dump of one JSON object; written piece by piece
// it is the same text without building the object first. Grade entries,
// nearly all of a payload, are written field by field; the other rows are
// few and go through their JSON form.

void appendInteger(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

template <typename Rows> void appendRows(std::string& out, const char* key, const Rows& rows)
{
    out += R"(,")";
    out += key;
    out += R"(":[)";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += ',';
        out += toJson(rows.at(i)).dump();
    }
    out += ']';
}

// Exactly toJson(entry).dump(): numbers and state names as the JSON library
// writes them.
void appendGradeEntry(std::string& out, const GradeEntry& entry)
{
    static const std::string graded = Json(toName(GradeState::graded).toStdString()).dump();
    static const std::string absent = Json(toName(GradeState::absent).toStdString()).dump();
    out += R"({"examId":)";
    appendInteger(out, entry.examId);
    out += R"(,"studentId":)";
    appendInteger(out, entry.studentId);
    out += R"(,"state":)";
    out += entry.state == GradeState::graded ? graded : absent;
    out += R"(,"grade":)";
    if (entry.grade)
        appendInteger(out, *entry.grade);
    else
        out += "null";
    out += R"(,"tendency":)";
    appendInteger(out, entry.tendency);
    out += R"(,"points":)";
    if (entry.points)
        out += Json(*entry.points).dump();
    else
        out += "null";
    out += '}';
}

// --- decoding ---------------------------------------------------------------

const Json& member(const Json& payload, const char* key)
{
    auto it = payload.find(key);
    if (it == payload.end())
        throw DamagedDataError(std::string("Invalid checkpoint payload: \"") + key + "\" is missing");
    return *it;
}

template <typename Row, typename Read> QList<Row> readArray(const Json& payload, const char* key, Read read)
{
    const Json& array = member(payload, key);
    if (!array.is_array())
        throw DamagedDataError(std::string("Invalid checkpoint payload: \"") + key + "\" is not an array");
    QList<Row> rows;
    rows.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array)
        rows.append(read(element));
    return rows;
}

// The fields of a grade entry as the program writes them, in this order.
constexpr const char* gradeEntryKeys[] = {"examId", "studentId", "state", "grade", "tendency", "points"};

// Reads a payload in one pass of the JSON parser. Everything but the grade
// entries becomes the JSON object as the parser would build it; the grade
// entries, nearly all of a payload, become rows straight away, without an
// object per entry. That is only done for entries in the shape the program
// writes (its six fields in order, integers that fit where integers belong,
// a known state, a number or null for the points); the first entry of any
// other shape, any surprise about the "gradeEntries" member, or text that is
// not a JSON object ends the pass unread, and the payload goes the general
// way, which reads any shape and names what is wrong.
class PayloadReader {
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // True when the payload was read; then payload() is its object with an
    // empty "gradeEntries" array, and gradeEntries() the entries.
    bool read(std::string_view utf8)
    {
        // About 90 bytes per grade entry, which are nearly all of a payload.
        entries_.reserve(static_cast<qsizetype>(utf8.size() / 90));
        return Json::sax_parse(utf8, this) && sawEntries_;
    }
    Json& payload() { return root_; }
    QList<GradeEntry>& gradeEntries() { return entries_; }

    bool null() { return inEntries_ ? entryField(nullptr) : !entriesNext_ && put(nullptr); }
    bool boolean(bool value) { return !inEntries_ && !entriesNext_ && put(value); }
    bool number_integer(std::int64_t value) { return inEntries_ ? entryField(value) : !entriesNext_ && put(value); }
    bool number_unsigned(std::uint64_t value)
    {
        if (!inEntries_)
            return !entriesNext_ && put(value);
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return false;
        return entryField(static_cast<std::int64_t>(value));
    }
    bool number_float(double value, const string_t&)
    {
        if (!inEntries_)
            return !entriesNext_ && put(value);
        return field_ == 5 && entryField(Points {value});
    }
    bool string(string_t& value)
    {
        if (!inEntries_)
            return !entriesNext_ && put(std::move(value));
        if (field_ != 2)
            return false;
        if (value == "graded")
            return entryField(GradeState::graded);
        if (value == "absent")
            return entryField(GradeState::absent);
        return false;
    }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t)
    {
        if (inEntries_) {
            if (field_ >= 0)
                return false;
            field_ = 0;
            entry_ = GradeEntry();
            return true;
        }
        if (entriesNext_)
            return false;
        return open(put(Json::object()));
    }
    bool key(string_t& name)
    {
        if (inEntries_)
            return field_ >= 0 && field_ < 6 && name == gradeEntryKeys[field_];
        if (stack_.size() == 1 && name == "gradeEntries") {
            // A second "gradeEntries" would replace the first.
            if (sawEntries_)
                return false;
            sawEntries_ = entriesNext_ = true;
        }
        slot_ = &(*stack_.back())[name];
        return true;
    }
    bool end_object()
    {
        if (inEntries_) {
            if (field_ != 6)
                return false;
            entries_.append(entry_);
            field_ = -1;
            return true;
        }
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        if (inEntries_)
            return false;
        if (entriesNext_) {
            entriesNext_ = false;
            inEntries_ = true;
            *slot_ = Json::array();
            return true;
        }
        return open(put(Json::array()));
    }
    bool end_array()
    {
        if (inEntries_) {
            inEntries_ = false; // only reached between entries
            return true;
        }
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Points {
        double value;
    };

    // Places a value where the parser is: the root (which must be an
    // object), the next element of an array or the member of the last key.
    template <typename Value> Json* put(Value&& value)
    {
        if (stack_.empty()) {
            if constexpr (!std::is_same_v<std::decay_t<Value>, Json>)
                return nullptr;
            else if (!value.is_object())
                return nullptr;
            root_ = std::forward<Value>(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(Json(std::forward<Value>(value)));
            return &parent.back();
        }
        *slot_ = std::forward<Value>(value);
        return slot_;
    }

    bool open(Json* container)
    {
        if (!container)
            return false;
        stack_.push_back(container);
        return true;
    }

    // The value of the entry's next field, if it is of that field's kind.
    bool entryField(std::nullptr_t)
    {
        if (field_ != 3 && field_ != 5)
            return false;
        ++field_;
        return true;
    }
    bool entryField(std::int64_t value)
    {
        switch (field_) {
        case 0:
            entry_.examId = value;
            break;
        case 1:
            entry_.studentId = value;
            break;
        case 3:
            entry_.grade = value;
            break;
        case 4:
            entry_.tendency = value;
            break;
        case 5:
            entry_.points = static_cast<double>(value);
            break;
        default:
            return false;
        }
        ++field_;
        return true;
    }
    bool entryField(GradeState state)
    {
        entry_.state = state;
        ++field_;
        return true;
    }
    bool entryField(Points points)
    {
        entry_.points = points.value;
        ++field_;
        return true;
    }

    Json root_;
    std::vector<Json*> stack_; // the open objects and arrays outside the grade entries
    Json* slot_ = nullptr; // the member named by the last key
    bool sawEntries_ = false; // the root's "gradeEntries" key came
    bool entriesNext_ = false; // and its value is next
    bool inEntries_ = false; // inside its array
    int field_ = -1; // inside an entry: the index of its next field
    GradeEntry entry_;
    QList<GradeEntry> entries_;
};

// Reads the text of the root's "gradeEntries" array when it is exactly what
// encodeUtf8 writes: compact, every entry in the written shape, every number
// one the JSON parser reads to the same value (integers that fit, a double
// written in full). The parser's lexer costs about a hundred instructions
// a byte; this reads the same text in a small fraction of that. It answers
// the array's place in the text and its entries, or nothing when anything
// differs, and then the text goes to the parser.
class WrittenGradeEntries {
public:
    struct Span {
        std::size_t begin; // the opening bracket
        std::size_t end; // just after the closing bracket
    };

    std::optional<Span> read(std::string_view text, QList<GradeEntry>& entries)
    {
        text_ = text;
        const std::size_t begin = locate();
        if (begin == std::string_view::npos)
            return std::nullopt;
        pos_ = begin + 1;
        entries.reserve(static_cast<qsizetype>(text.size() / 90));
        if (!literal("]")) {
            do {
                GradeEntry entry;
                if (!readEntry(entry))
                    return std::nullopt;
                entries.append(entry);
            } while (literal(","));
            if (!literal("]"))
                return std::nullopt;
        }
        return Span {begin, pos_};
    }

private:
    // The opening bracket of the root object's first "gradeEntries" member,
    // found by following strings and nesting from the start; npos when the
    // text does not start with the root object or has no such member.
    std::size_t locate() const
    {
        static constexpr std::string_view key = R"("gradeEntries":[)";
        if (text_.empty() || text_.front() != '{')
            return std::string_view::npos;
        int depth = 0;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            switch (text_[i]) {
            case '"':
                if (depth == 1 && text_.compare(i, key.size(), key) == 0)
                    return i + key.size() - 1;
                for (++i; i < text_.size() && text_[i] != '"'; ++i) {
                    if (text_[i] == '\\')
                        ++i;
                }
                break;
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                if (--depth == 0)
                    return std::string_view::npos;
                break;
            default:
                break;
            }
        }
        return std::string_view::npos;
    }

    bool readEntry(GradeEntry& entry)
    {
        if (!literal(R"({"examId":)") || !integer(entry.examId) || !literal(R"(,"studentId":)")
            || !integer(entry.studentId) || !literal(R"(,"state":)"))
            return false;
        if (literal(R"("graded")"))
            entry.state = GradeState::graded;
        else if (literal(R"("absent")"))
            entry.state = GradeState::absent;
        else
            return false;
        if (!literal(R"(,"grade":)"))
            return false;
        if (!literal("null")) {
            std::int64_t grade = 0;
            if (!integer(grade))
                return false;
            entry.grade = grade;
        }
        if (!literal(R"(,"tendency":)") || !integer(entry.tendency) || !literal(R"(,"points":)"))
            return false;
        if (!literal("null")) {
            double points = 0;
            if (!number(points))
                return false;
            entry.points = points;
        }
        return literal("}");
    }

    bool literal(std::string_view expected)
    {
        if (text_.compare(pos_, expected.size(), expected) != 0)
            return false;
        pos_ += expected.size();
        return true;
    }

    bool digit(std::size_t i) const { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; }

    // The end of the digits from i: one digit or more, no leading zero when
    // `whole`; npos when there is none.
    std::size_t digits(std::size_t i, bool whole) const
    {
        if (!digit(i))
            return std::string_view::npos;
        if (whole && text_[i] == '0')
            return i + 1;
        while (digit(i))
            ++i;
        return i;
    }

    // A JSON number without fraction or exponent that fits into 64 bits
    // signed, as the parser reads it.
    bool integer(std::int64_t& out)
    {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = digits(text_[pos_] == '-' ? pos_ + 1 : pos_, true);
        if (end == std::string_view::npos || isNumberPart(end))
            return false;
        const auto [ptr, ec] = std::from_chars(text_.data() + pos_, text_.data() + end, out);
        if (ec != std::errc() || ptr != text_.data() + end)
            return false;
        pos_ = end;
        return true;
    }

    // Any JSON number, read to the double the parser reads: an integer
    // converted, or the correctly rounded value of a finite one with a
    // fraction or an exponent.
    bool number(double& out)
    {
        std::int64_t whole = 0;
        if (integer(whole)) {
            out = static_cast<double>(whole);
            return true;
        }
        if (pos_ >= text_.size())
            return false;
        std::size_t end = digits(text_[pos_] == '-' ? pos_ + 1 : pos_, true);
        if (end != std::string_view::npos && end < text_.size() && text_[end] == '.')
            end = digits(end + 1, false);
        if (end != std::string_view::npos && end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
            ++end;
            if (end < text_.size() && (text_[end] == '+' || text_[end] == '-'))
                ++end;
            end = digits(end, false);
        }
        if (end == std::string_view::npos || isNumberPart(end))
            return false;
        const auto [ptr, ec] = std::from_chars(text_.data() + pos_, text_.data() + end, out);
        if (ec != std::errc() || ptr != text_.data() + end || !std::isfinite(out))
            return false;
        pos_ = end;
        return true;
    }

    // A character that would continue a number: what follows one here must
    // be a comma or a brace.
    bool isNumberPart(std::size_t i) const
    {
        return i < text_.size() && (digit(i) || text_[i] == '.' || text_[i] == 'e' || text_[i] == 'E');
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Brings a parsed payload to the current format, in place.
void migrate(Json& payload)
{
    const Json& format = member(payload, "format");
    if (!format.is_number_integer())
        throw DamagedDataError("Invalid checkpoint payload: \"format\" is not an integer");
    const std::int64_t version = format.get<std::int64_t>();
    if (version > ClassSnapshot::currentFormat)
        throw UnsupportedFormatError("Unknown checkpoint format " + std::to_string(version));
    if (version < 1)
        throw DamagedDataError("Unknown checkpoint format " + std::to_string(version));
    if (version == 1) {
        // Students had no avatar seed yet: every one gets a new seed.
        auto students = payload.find("students");
        if (students != payload.end() && students->is_array()) {
            for (Json& student : *students) {
                if (student.is_object())
                    student["avatarSeed"] = newAvatarSeed().toStdString();
            }
        }
    }
    payload["format"] = ClassSnapshot::currentFormat;
}

[[noreturn]] void inconsistent(const std::string& what)
{
    throw DamagedDataError("Invalid checkpoint payload: " + what);
}

// Every row must hang from the class of the payload; otherwise a restore would
// write rows into another class (or fail halfway on a foreign key).
void checkConsistency(const ClassSnapshot& s)
{
    const std::int64_t classId = s.schoolClass.id;
    QSet<std::int64_t> students, subjects, tracks, exams;
    for (const Student& r : s.students) {
        if (r.classId != classId)
            inconsistent("student " + std::to_string(r.id) + " belongs to another class");
        students.insert(r.id);
    }
    for (const Subject& r : s.subjects) {
        if (r.classId != classId)
            inconsistent("subject " + std::to_string(r.id) + " belongs to another class");
        subjects.insert(r.id);
    }
    for (const Track& r : s.tracks) {
        if (!subjects.contains(r.subjectId))
            inconsistent("track " + std::to_string(r.id) + " has no subject in the payload");
        tracks.insert(r.id);
    }
    for (const Exam& r : s.exams) {
        if (!tracks.contains(r.trackId))
            inconsistent("exam " + std::to_string(r.id) + " has no track in the payload");
        exams.insert(r.id);
    }
    for (const GradeEntry& r : s.gradeEntries) {
        if (!exams.contains(r.examId) || !students.contains(r.studentId))
            inconsistent("grade entry of exam " + std::to_string(r.examId) + " and student "
                + std::to_string(r.studentId) + " has no exam or student in the payload");
    }
    for (const TermGrade& r : s.termGrades) {
        if (!subjects.contains(r.subjectId) || !students.contains(r.studentId))
            inconsistent("term grade of student " + std::to_string(r.studentId) + " and subject "
                + std::to_string(r.subjectId) + " has no student or subject in the payload");
    }
}

// --- inserting --------------------------------------------------------------

Statement prepareInsert(SqlContext& ctx, const char* table, const char* columns, int count)
{
    std::string params;
    for (int i = 0; i < count; ++i)
        params += i == 0 ? "?" : ", ?";
    return ctx.prepare(std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + params + ")");
}

std::optional<QString> boundsText(const std::optional<QList<double>>& bounds)
{
    return bounds ? std::optional(BoundsConverter::toSql(*bounds)) : std::nullopt;
}

std::optional<std::int64_t> optSeconds(const std::optional<QDateTime>& time)
{
    return time ? std::optional(toDbSeconds(*time)) : std::nullopt;
}

void bindRow(Statement& st, const SchoolClass& r)
{
    st.bind(1, r.id)
        .bind(2, r.name)
        .bind(3, r.startYear)
        .bind(4, toDbSeconds(r.secondHalfStart))
        .bind(5, toDbSeconds(r.createdAt));
}
void bindRow(Statement& st, const Student& r)
{
    st.bind(1, r.id)
        .bind(2, r.classId)
        .bind(3, r.firstName)
        .bind(4, r.lastName)
        .bind(5, r.picture)
        .bind(6, r.avatarSeed)
        .bind(7, r.active ? 1 : 0)
        .bind(8, optSeconds(r.deactivatedAt));
}
void bindRow(Statement& st, const Subject& r)
{
    st.bind(1, r.id).bind(2, r.classId).bind(3, r.name).bind(4, r.position);
}
void bindRow(Statement& st, const Track& r)
{
    st.bind(1, r.id).bind(2, r.subjectId).bind(3, r.name).bind(4, r.weight).bind(5, r.position);
}
void bindRow(Statement& st, const Exam& r)
{
    st.bind(1, r.id)
        .bind(2, r.trackId)
        .bind(3, r.name)
        .bind(4, toDbSeconds(r.date))
        .bind(5, toName(r.mode))
        .bind(6, r.totalPoints)
        .bind(7, boundsText(r.bounds))
        .bind(8, toDbSeconds(r.createdAt));
}
void bindRow(Statement& st, const GradeEntry& r)
{
    st.bind(1, r.examId)
        .bind(2, r.studentId)
        .bind(3, toName(r.state))
        .bind(4, r.grade)
        .bind(5, r.tendency)
        .bind(6, r.points);
}
void bindRow(Statement& st, const TermGrade& r)
{
    st.bind(1, r.studentId).bind(2, r.subjectId).bind(3, toName(r.term)).bind(4, r.grade);
}

// One prepared statement per table, reused for every row of the list.
template <typename Row> void insertAll(SqlContext& ctx, const char* table, int columnCount, const QList<Row>& rows)
{
    if (rows.isEmpty())
        return;
    Statement st = prepareInsert(ctx, table, Row::columns, columnCount);
    for (const Row& row : rows) {
        st.reset();
        bindRow(st, row);
        st.run();
    }
}

} // namespace

ClassSnapshot ClassSnapshot::capture(SqlContext& ctx, std::int64_t classId)
{
    ClassSnapshot s;
    {
        Statement st = ctx.prepare(selectFrom(SchoolClass::columns, "school_classes", "id = ?1"));
        st.bind(1, classId);
        if (!st.step())
            throw RowMissingError(RowMissingError::Row::schoolClass, "No class with id " + std::to_string(classId));
        s.schoolClass = SchoolClass::read(st);
    }
    s.students = readAll<Student>(ctx, selectFrom(Student::columns, "students", "class_id = ?1"), classId);
    s.subjects = readAll<Subject>(ctx, selectFrom(Subject::columns, "subjects", "class_id = ?1"), classId);
    s.tracks = readAll<Track>(ctx, selectFrom(Track::columns, "tracks", in("subject_id", subjectIds).c_str()), classId);
    {
        Statement st = ctx.prepare(selectFrom(Exam::columns, "exams", in("track_id", trackIds).c_str()));
        st.bind(1, classId);
        ExamValues values;
        while (st.step())
            s.exams.append(readExam(st, values));
    }
    {
        // Sized from the exams and students just read: about one entry per pair.
        s.gradeEntries.reserve(s.exams.size() * s.students.size());
        Statement st = ctx.prepare(selectFrom(gradeEntryColumns, "grade_entries", in("exam_id", examIds).c_str()));
        st.bind(1, classId);
        while (st.step())
            s.gradeEntries.append(readGradeEntry(st));
    }
    s.termGrades = readAll<TermGrade>(
        ctx, selectFrom(TermGrade::columns, "term_grades", in("subject_id", subjectIds).c_str()), classId);
    return s;
}

QFuture<ClassSnapshot> ClassSnapshot::capture(AppDatabase& database, std::int64_t classId)
{
    return database.run([classId](SqlContext& ctx) { return capture(ctx, classId); });
}

QString ClassSnapshot::encode() const
{
    return QString::fromStdString(encodeUtf8());
}

std::string ClassSnapshot::encodeUtf8() const
{
    std::string out;
    // About 90 bytes per grade entry, which are nearly all of a payload.
    out.reserve(static_cast<std::size_t>(1024 + 96 * gradeEntries.size() + 256 * exams.size()));
    out += R"({"format":)";
    appendInteger(out, currentFormat);
    out += R"(,"class":)";
    out += toJson(schoolClass).dump();
    appendRows(out, "students", students);
    appendRows(out, "subjects", subjects);
    appendRows(out, "tracks", tracks);
    appendRows(out, "exams", exams);
    out += R"(,"gradeEntries":[)";
    for (qsizetype i = 0; i < gradeEntries.size(); ++i) {
        if (i > 0)
            out += ',';
        appendGradeEntry(out, gradeEntries.at(i));
    }
    out += ']';
    appendRows(out, "termGrades", termGrades);
    out += '}';
    return out;
}

ClassSnapshot ClassSnapshot::decode(const QString& text)
{
    return decode(std::string_view(text.toStdString()));
}

ClassSnapshot ClassSnapshot::decode(std::string_view utf8)
{
    PayloadReader reader;
    bool read = false;
    QList<GradeEntry> written;
    if (const auto span = WrittenGradeEntries().read(utf8, written)) {
        // The parser reads the rest, with an empty array in the entries' place.
        std::string rest;
        rest.reserve(utf8.size() - (span->end - span->begin) + 2);
        rest.append(utf8.substr(0, span->begin)).append("[]").append(utf8.substr(span->end));
        read = reader.read(rest);
        reader.gradeEntries() = std::move(written);
    } else {
        read = reader.read(utf8);
    }
    Json payload = read ? std::move(reader.payload()) : Json::parse(utf8, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        throw DamagedDataError("Invalid checkpoint payload: not a JSON object");
    try {
        migrate(payload);
        ClassSnapshot s;
        s.schoolClass = schoolClassFromJson(member(payload, "class"));
        s.students = readArray<Student>(payload, "students", studentFromJson);
        s.subjects = readArray<Subject>(payload, "subjects", subjectFromJson);
        s.tracks = readArray<Track>(payload, "tracks", trackFromJson);
        s.exams = readArray<Exam>(payload, "exams", examFromJson);
        s.gradeEntries = read ? std::move(reader.gradeEntries())
                              : readArray<GradeEntry>(payload, "gradeEntries", gradeEntryFromJson);
        s.termGrades = readArray<TermGrade>(payload, "termGrades", termGradeFromJson);
        checkConsistency(s);
        return s;
    } catch (const Json::exception& e) {
        // The row readers check types; this only catches what slips past them.
        throw DamagedDataError(std::string("Invalid checkpoint payload: ") + e.what());
    } catch (const DamagedDataError&) {
        throw;
    } catch (const InvalidDataError& e) {
        // A row its reader rejects: stored data, so damaged.
        throw DamagedDataError(std::string("Invalid checkpoint payload: ") + e.what());
    }
}

void ClassSnapshot::insertInto(SqlContext& ctx) const
{
    {
        Statement st = prepareInsert(ctx, "school_classes", SchoolClass::columns, 5);
        bindRow(st, schoolClass);
        st.run();
    }
    insertAll(ctx, "students", 8, students);
    insertAll(ctx, "subjects", 4, subjects);
    insertAll(ctx, "tracks", 5, tracks);
    insertAll(ctx, "exams", 8, exams);
    insertAll(ctx, "grade_entries", 6, gradeEntries);
    insertAll(ctx, "term_grades", 4, termGrades);
}

} // namespace kladdora
