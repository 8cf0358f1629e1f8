// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/validation_error.h"

#include <QList>
#include <QMutex>

#include <memory>
#include <vector>

namespace kladdora::avatars {

// A compact JSON Schema (draft-07) validator for the keywords our rule sets
// use: type, const, enum, minimum, maximum, exclusiveMinimum,
// exclusiveMaximum, minLength, maxLength, pattern, items, minItems, maxItems,
// uniqueItems, required, properties, patternProperties,
// additionalProperties, propertyNames, minProperties, maxProperties, allOf,
// anyOf, oneOf, not, if/then/else and local "$ref" ("#/definitions/…").
// Annotation keywords are ignored; any other keyword is refused when the
// schema is loaded, so a rule can never be silently skipped.
//
// Patterns are ECMAScript-style and run through QRegularExpression; "$"
// matches only at the very end of the text, as in ECMAScript. Text lengths
// count Unicode code points. Validation walks each value once per schema
// node that applies, so its cost grows linearly with the document.
class JsonSchemaValidator {
public:
    // Throws std::invalid_argument for an unsupported keyword, an
    // unresolvable reference or an invalid pattern.
    explicit JsonSchemaValidator(const Json& schema);
    ~JsonSchemaValidator();

    JsonSchemaValidator(const JsonSchemaValidator&) = delete;
    JsonSchemaValidator& operator=(const JsonSchemaValidator&) = delete;

    // Every violation, with the JSON Pointer of the offending value. The
    // instance must not be nested deeper than kMaxJsonDepth.
    QList<ValidationErrorDetail> validate(const Json& instance) const;

    struct Node;
    struct Context;

private:
    bool check(const Node& node, const Json& value, Context& context) const;
    bool checkObject(const Node& node, const Json& value, Context& context) const;
    bool checkArray(const Node& node, const Json& value, Context& context) const;
    bool checkString(const Node& node, const Json& value, Context& context) const;
    bool checkNumber(const Node& node, const Json& value, Context& context) const;

    std::vector<std::unique_ptr<Node>> m_nodes;
    const Node* m_root = nullptr;
    mutable QMutex m_mutex; // the compiled patterns are shared by all callers
};

} // namespace kladdora::avatars
