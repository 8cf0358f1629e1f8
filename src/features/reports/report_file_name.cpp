// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_file_name.h"

#include <QRegularExpression>

namespace kladdora {

// Replaces the reserved characters in place, then collapses whitespace last, so that blanks inside
// a part and the joining blanks end up as the same underscore.
QString reportFileName(const QStringList& parts)
{
    QString name = parts.join(QLatin1Char(' '));
    for (QChar& c : name) {
        switch (c.unicode()) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = QLatin1Char('-');
            break;
        default:
            break;
        }
    }
    // Compiled once and reused; with Unicode properties \s also matches a no-break space.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    name.replace(whitespace, QStringLiteral("_"));
    return name;
}

} // namespace kladdora
