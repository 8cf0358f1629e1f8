// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/json_schema_validator.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kladdora::avatars;

namespace {

// Flattens a validation run into one string, so a test can compare paths, wording and order at
// once. An empty result means the instance is valid. An error at the root has an empty path and
// shows the bare message, and several errors are joined with a comma, so an unexpected second one
// breaks the comparison too.
QString messages(const JsonSchemaValidator& validator, const char* instance)
{
    QStringList parts;
    for (const ValidationErrorDetail& detail : validator.validate(Json::parse(instance)))
        parts << (detail.path.isEmpty() ? detail.message : detail.path + QLatin1Char(' ') + detail.message);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The keywords our rule sets do not happen to use today, and the corners of
// those they do.
TEST(JsonSchemaValidator, Keywords)
{
    // Most properties isolate one keyword, so the path in a message tells which rule fired. Under
    // "one", an integer is also a number: 2 matches both branches and fails, while 1.5 matches
    // just the first. "tree" refers to itself, so its checks go as deep as the instance nests.
    const JsonSchemaValidator validator(Json::parse(R"({
        "type": "object",
        "properties": {
            "any": {"anyOf": [{"type": "string"}, {"type": "integer", "minimum": 10}]},
            "one": {"oneOf": [{"type": "number"}, {"type": "integer"}]},
            "not": {"not": {"const": 3}},
            "short": {"type": "string", "minLength": 2, "maxLength": 3},
            "below": {"exclusiveMaximum": 5, "exclusiveMinimum": 0},
            "tree": {"$ref": "#/definitions/tree"},
            "never": false,
            "always": true,
            "either": {"type": ["string", "null"]},
            "unique": {"type": "array", "uniqueItems": true}
        },
        "additionalProperties": {"type": "boolean"},
        "definitions": {"tree": {"type": "object", "properties": {"kids": {"type": "array", "items": {"$ref": "#/definitions/tree"}}},
                                 "additionalProperties": false}}
    })"));

    // "äöü" passes maxLength 3 although it takes six bytes in UTF-8, so length counts characters.
    // "never2" is not declared and falls to additionalProperties, where true is a valid boolean.
    // Array positions in paths start at 0, and 1 and 1.0 count as duplicates.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"any": "x", "one": 1.5, "not": 4, "short": "äöü", "below": 4.9, "never2": true})", ""},
        {R"({"any": 5})", "/any must match one of the allowed forms"},
        {R"({"any": 10})", ""},
        {R"({"one": 2})", "/one must match exactly one of the allowed forms"},
        {R"({"not": 3})", "/not must not match the excluded form"},
        {R"({"short": "a"})", "/short must not be shorter than 2 characters"},
        {R"({"short": "abcd"})", "/short must not be longer than 3 characters"},
        {R"({"below": 5})", "/below must be < 5"},
        {R"({"below": 0})", "/below must be > 0"},
        {R"({"tree": {"kids": [{"kids": []}, {"kids": [{"leaf": 1}]}]}})",
            "/tree/kids/1/kids/0/leaf is not an allowed property"},
        {R"({"never": 1})", "/never is not allowed"},
        {R"({"always": {"x": [1]}})", ""},
        {R"({"either": null})", ""},
        {R"({"either": 1})", "/either must be a string or null"},
        {R"({"unique": [1, 1.0]})", "/unique must not contain duplicates (items 0 and 1 are equal)"},
        {R"({"unique": [{"a": 1}, {"a": 2}, [1], [1]]})",
            "/unique must not contain duplicates (items 2 and 3 are equal)"},
        {R"({"other": "yes"})", "/other must be a boolean"},
        {R"("text")", "must be an object"},
    };
    // The instance is streamed into the failure output because the rows share one assertion.
    for (const auto& [instance, expected] : cases)
        EXPECT_EQ(messages(validator, instance), QString::fromUtf8(expected)) << instance;
}

TEST(JsonSchemaValidator, PatternsFollowEcmaScript)
{
    // In the raw string, backslash-n reaches the JSON parser as an escape, so the tested value
    // ends in a real line feed.
    const JsonSchemaValidator validator(Json::parse(R"({"type": "string", "pattern": "^[a-z]+$"})"));
    EXPECT_EQ(messages(validator, R"("abc")"), QString());
    // "$" does not match before a final line feed, and the pattern is
    // searched, not anchored, when written without anchors.
    EXPECT_EQ(messages(validator, R"("abc\n")"), QStringLiteral("must match pattern \"^[a-z]+$\""));
    // Inside brackets the dollar sign is a literal character, so "b$" is found in the middle of
    // "ab$c".
    const JsonSchemaValidator search(Json::parse(R"({"pattern": "b[$]"})"));
    EXPECT_EQ(messages(search, R"("ab$c")"), QString());
    // A pattern constrains strings alone; without a "type", a number passes.
    EXPECT_EQ(messages(search, R"(12)"), QString());
}

TEST(JsonSchemaValidator, RefusesSchemasItCannotHonour)
{
    // Refusal happens in the constructor, before any instance is seen: an unsupported keyword, a
    // reference to another document or to a missing definition, a broken pattern and the array
    // form of "items" all throw.
    EXPECT_THROW(JsonSchemaValidator(Json::parse(R"({"format": "email"})")), std::invalid_argument);
    EXPECT_THROW(JsonSchemaValidator(Json::parse(R"({"$ref": "other.json#/x"})")), std::invalid_argument);
    EXPECT_THROW(JsonSchemaValidator(Json::parse(R"({"$ref": "#/definitions/missing"})")), std::invalid_argument);
    EXPECT_THROW(JsonSchemaValidator(Json::parse(R"({"pattern": "("})")), std::invalid_argument);
    EXPECT_THROW(JsonSchemaValidator(Json::parse(R"({"items": [{}]})")), std::invalid_argument);
    // These keywords only annotate a schema, so they are accepted.
    EXPECT_NO_THROW(
        JsonSchemaValidator(Json::parse(R"({"title": "t", "description": "d", "$comment": "c", "default": 1})")));
}
