// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/validation_error.h"

#include <QList>

#include <string_view>

namespace kladdora::avatars {

// Checks and decoding that come before any rule is applied to a style or
// options document.
namespace json_document {

// Result of decoding JSON text. When `problems` is not empty the value is
// incomplete and must not be used: the text held a number too large for a
// double (reported as "must be a finite number" at its place) or nested
// deeper than kMaxJsonDepth.
struct Decoded {
    Json value;
    QList<ValidationErrorDetail> problems;
};

// Decodes JSON text in linear time and without recursion. Malformed JSON
// throws the decoder's Json::parse_error. Duplicate keys keep their first
// place and their last value.
Decoded decode(std::string_view text);

// Walks a value without recursion and reports, in document order, a nesting
// deeper than kMaxJsonDepth (alone; nothing else is reported then) or else
// every number that is infinite or not a number.
QList<ValidationErrorDetail> structuralProblems(const Json& value);

} // namespace json_document
} // namespace kladdora::avatars
