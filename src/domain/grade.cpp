// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/grade.h"

namespace kladdora {

// Converts grades to and from text and lists the possible ones. Parsing scans one digit and an
// optional sign, allowing blanks around both, and leaves the final decision on the combination to
// isValid. Output uses the symbols defined here, which the parser reads back.
QString tendencySymbol(Tendency tendency)
{
    switch (tendency) {
    case Tendency::plus:
        return QStringLiteral("+");
    case Tendency::minus:
        return QStringLiteral("-");
    case Tendency::none:
        break;
    }
    return QString();
}

Tendency tendencyFromOffset(int offset)
{
    // The sign looks reversed because a lower number is the better grade: plus shifts towards 1.
    switch (offset) {
    case -1:
        return Tendency::plus;
    case 0:
        return Tendency::none;
    case 1:
        return Tendency::minus;
    default:
        throw std::invalid_argument("Unknown tendency offset " + std::to_string(offset));
    }
}

QList<Grade> Grade::all()
{
    QList<Grade> grades;
    // Five values with three tendencies each, plus a single 6 without tendency, make 16, ordered
    // 1+, 1, 1-, 2+ and so on.
    grades.reserve(16);
    for (int value = 1; value <= 5; ++value) {
        for (Tendency t : {Tendency::plus, Tendency::none, Tendency::minus})
            grades.append(Grade(value, t));
    }
    grades.append(Grade(6));
    return grades;
}

std::optional<Grade> Grade::tryParse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };

    skipSpace();
    if (i == n)
        return std::nullopt;
    const char16_t digit = text[i].unicode();
    if (digit < u'1' || digit > u'6')
        return std::nullopt;
    ++i;
    skipSpace();

    Tendency tendency = Tendency::none;
    if (i < n) {
        const char16_t sign = text[i].unicode();
        // An en dash is accepted as minus too, but text() writes a hyphen, so such input comes
        // back in a different form.
        if (sign == u'+')
            tendency = Tendency::plus;
        else if (sign == u'-' || sign == u'\u2013')
            tendency = Tendency::minus;
        else
            return std::nullopt;
        ++i;
        skipSpace();
    }
    // Anything left over refuses the whole text, such as the second sign in "2+-" or the second
    // digit in "12".
    if (i != n)
        return std::nullopt;

    const int value = digit - u'0';
    if (!isValid(value, tendency))
        return std::nullopt;
    return Grade(value, tendency);
}

QString Grade::text() const
{
    return QString::number(value_) + tendencySymbol(tendency_);
}

} // namespace kladdora
