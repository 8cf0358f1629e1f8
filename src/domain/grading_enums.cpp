// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/grading_enums.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace kladdora {

namespace {

// Translates the three enumerations to their stored names and back, with one constant table for
// each. The public functions only pick a table; nameOf and valueOf search it row by row in
// opposite directions, so a round trip holds as long as a value and a name occur once per table. A
// new enumerator needs its own row and a larger array size.
template <typename E, std::size_t N> using NameTable = std::array<std::pair<E, QStringView>, N>;

constexpr NameTable<GradeState, 2> gradeStateNames {{
    {GradeState::graded, u"graded"},
    {GradeState::absent, u"absent"},
}};
constexpr NameTable<GradingMode, 2> gradingModeNames {{
    {GradingMode::direct, u"direct"},
    {GradingMode::points, u"points"},
}};
constexpr NameTable<Term, 2> termNames {{
    {Term::midterm, u"midterm"},
    {Term::finalTerm, u"finalTerm"},
}};

template <typename E, std::size_t N> QString nameOf(const NameTable<E, N>& table, E value)
{
    for (const auto& [v, name] : table) {
        if (v == value)
            return name.toString();
    }
    // Reached by a value without a row, such as an integer cast to the enumeration.
    throw std::invalid_argument("Unknown enumeration value");
}

template <typename E, std::size_t N> E valueOf(const NameTable<E, N>& table, QStringView name, const char* what)
{
    for (const auto& [v, n] : table) {
        if (n == name)
            return v;
    }
    // `what` only words the message: termFromName(u"Midterm") throws with Unknown term name
    // "Midterm".
    throw std::invalid_argument(std::string("Unknown ") + what + " name \"" + name.toString().toStdString() + "\"");
}

} // namespace

QString toName(GradeState state)
{
    return nameOf(gradeStateNames, state);
}
QString toName(GradingMode mode)
{
    return nameOf(gradingModeNames, mode);
}
QString toName(Term term)
{
    return nameOf(termNames, term);
}

GradeState gradeStateFromName(QStringView name)
{
    return valueOf(gradeStateNames, name, "grade state");
}
GradingMode gradingModeFromName(QStringView name)
{
    return valueOf(gradingModeNames, name, "grading mode");
}
Term termFromName(QStringView name)
{
    return valueOf(termNames, name, "term");
}

} // namespace kladdora
