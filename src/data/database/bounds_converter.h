// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kladdora {

// Grading-key bounds in the database: a JSON array of numbers without spaces,
// each in its shortest round-trip form (0.5, and 1.0 for an integral value).
struct BoundsConverter {
    static QString toSql(const QList<double>& bounds);
    // Throws InvalidDataError unless the text is a JSON array of numbers.
    static QList<double> fromSql(const QString& text);
};

} // namespace kladdora
