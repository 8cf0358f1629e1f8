// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kladdora {

// The lines of a text as pasted or read from a file: split at "\r\n", "\n"
// and "\r" alike; a line break at the very end starts no further line (a
// column copied from a spreadsheet ends with one). Empty lines in between
// stay; an empty text has no lines.
QStringList splitLines(const QString& text);

} // namespace kladdora
