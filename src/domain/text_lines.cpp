// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/text_lines.h"

namespace kladdora {

// Cuts the text in one pass, with `start` at the beginning of the current line: "a\r\n\nb\n" gives
// "a", "" and "b".
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        // Skips the second half of a pair, which would otherwise add an empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace kladdora
