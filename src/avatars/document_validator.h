// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"

namespace kladdora::avatars {

// Applies the two rule sets (the JSON Schema documents under schema/, built
// into the program as resources) to style definitions and options.
namespace document_validator {

// Throws StyleValidationError listing every violation: a too deep nesting or
// non-finite numbers alone, else every rule the document breaks.
void validateStyle(const Json& document);

// The same for an options map; throws OptionsValidationError.
void validateOptions(const Json& options);

} // namespace document_validator
} // namespace kladdora::avatars
