// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GoogleTest printers for the values the domain tests compare, so a failing
// expectation shows "2+" instead of raw bytes.

#include "domain/distribution.h"
#include "domain/grade.h"
#include "testkit/qstring_printer.h"

#include <ostream>

namespace kladdora {

inline void PrintTo(const Grade& grade, std::ostream* os)
{
    *os << grade.text().toStdString();
}

inline void PrintTo(DistributionError error, std::ostream* os)
{
    *os << errorCode(error).toStdString();
}

// Shorthand for tables: a grade from its text form; the text must be valid.
inline Grade g(const char* text)
{
    return Grade::tryParse(QString::fromUtf8(text)).value();
}

} // namespace kladdora
