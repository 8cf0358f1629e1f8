// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/json_schema_validator.h"

#include "avatars/json_pointer.h"
#include "avatars/text_forms.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace kladdora::avatars {

namespace {

// Compiles a JSON Schema document into a graph of nodes once and then checks values against that
// graph. Compiler turns each subschema it reaches into a Node, and check() walks the nodes and the
// value together, handing numbers, strings, arrays and objects to their own functions. A Context
// travels through the recursion with the current path and the error list. With a list set, the
// checks go on and gather errors; without one they only need a verdict and stop at the first
// failure.
enum TypeBit : unsigned {
    TypeNull = 1u << 0,
    TypeBoolean = 1u << 1,
    TypeObject = 1u << 2,
    TypeArray = 1u << 3,
    TypeNumber = 1u << 4,
    TypeInteger = 1u << 5,
    TypeString = 1u << 6,
};

// `source` is the text as the schema wrote it, kept for error messages; `regex` is compiled from
// the rewritten form.
struct Pattern {
    QString source;
    QRegularExpression regex;
};

// ECMAScript "$" (without the multiline flag) matches only at the very end;
// PCRE's also matches before a final line feed. Rewrite every "$" outside a
// character class as "\z".
QString toPcre(const QString& pattern)
{
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // An escape is copied as a pair, so "\$" stays a literal dollar and "\]" does not end a
        // character class.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            out += c;
            out += pattern.at(++i);
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('$')) {
            // "^a$" becomes "^a\z", so "a" followed by a line feed no longer matches; "[$]" is
            // left as it is.
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

Pattern compilePattern(const std::string& source)
{
    Pattern pattern;
    pattern.source = QString::fromStdString(source);
    pattern.regex = QRegularExpression(toPcre(pattern.source), QRegularExpression::DontCaptureOption);
    // A bad pattern stops the compilation of the schema, so matching never meets an invalid
    // expression.
    if (!pattern.regex.isValid())
        throw std::invalid_argument("invalid pattern in schema: " + source);
    pattern.regex.optimize();
    return pattern;
}

// Counts the bytes of UTF-8 text that do not continue a character. "é" is stored as C3 A9: C3
// counts, A9 has the top bits 10 and does not, which gives 1.
std::size_t codePointCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Goes by the value and not by how it is stored: 3.0 is an integer, 3.5 is not. The finite check
// is needed because an infinity equals its own floor.
bool isInteger(const Json& value)
{
    if (value.is_number_integer())
        return true;
    if (!value.is_number_float())
        return false;
    const double v = value.get<double>();
    return std::isfinite(v) && std::floor(v) == v;
}

QString quoted(const std::string& text)
{
    return QLatin1Char('"') + QString::fromStdString(text) + QLatin1Char('"');
}

// 1 gives "1 item"; 0 and 2 give "0 items" and "2 items".
QString plural(std::size_t count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

QString typeNames(unsigned types)
{
    // The order of this table fixes the wording, whatever order the schema lists its types in:
    // null and string together read "a string or null".
    static const std::pair<unsigned, const char*> names[] = {
        {TypeObject, "an object"},
        {TypeArray, "an array"},
        {TypeString, "a string"},
        {TypeNumber, "a number"},
        {TypeInteger, "an integer"},
        {TypeBoolean, "a boolean"},
        {TypeNull, "null"},
    };
    QStringList parts;
    for (const auto& [bit, name] : names) {
        if (types & bit)
            parts << QLatin1String(name);
    }
    return parts.join(QStringLiteral(" or "));
}

} // namespace

// One compiled subschema. An empty optional, a null pointer or an empty list means the keyword
// sets no rule. The pointers to other nodes do not own them; the validator's node list does, and
// they may form cycles.
struct JsonSchemaValidator::Node {
    bool alwaysFalse = false;
    // When set, check() follows it and looks at no other keyword of this node except alwaysFalse.
    const Node* ref = nullptr;
    // A union of TypeBit values; 0 accepts every type.
    unsigned types = 0;
    std::optional<Json> constValue;
    std::optional<std::vector<Json>> enumValues;
    std::optional<double> minimum, maximum, exclusiveMinimum, exclusiveMaximum;
    std::optional<std::size_t> minLength, maxLength, minItems, maxItems, minProperties, maxProperties;
    bool uniqueItems = false;
    std::optional<Pattern> pattern;
    const Node* items = nullptr;
    std::vector<std::string> required;
    std::unordered_map<std::string, const Node*> properties;
    // A list and not a map, since a key has to be tried against each pattern in turn.
    std::vector<std::pair<Pattern, const Node*>> patternProperties;
    const Node* additionalProperties = nullptr;
    const Node* propertyNames = nullptr;
    std::vector<const Node*> allOf, anyOf, oneOf;
    const Node* notSchema = nullptr;
    const Node* ifSchema = nullptr;
    const Node* thenSchema = nullptr;
    const Node* elseSchema = nullptr;
    // Used only to word the error when this node is the schema of a "not".
    QString title;
};

// The state of one validation, shared by reference through the recursion. Whoever lengthens `path`
// must cut it back before returning, also on an early return, or later errors would be reported at
// the wrong place.
struct JsonSchemaValidator::Context {
    std::string path;
    QList<ValidationErrorDetail>* errors = nullptr; // null: only the verdict counts

    // The last string converted for pattern matching; several patterns
    // usually look at the same text.
    const Json* textOwner = nullptr;
    QString text;

    // Returns false so that callers can record an error and set their verdict in one statement.
    bool fail(const QString& message)
    {
        if (errors)
            errors->append({QString::fromStdString(path), message});
        return false;
    }

    // The text is remembered by the address of its value, so that value must stay alive and
    // unchanged as long as textOwner points at it. checkObject() resets the owner after using a
    // temporary.
    const QString& textOf(const Json& value)
    {
        if (textOwner != &value) {
            textOwner = &value;
            text = QString::fromStdString(value.get_ref<const std::string&>());
        }
        return text;
    }
};

namespace {

// Builds the node graph of a schema document. Every subschema is compiled
// once per JSON Pointer, which also ties recursive references together.
class Compiler {
public:
    using Node = JsonSchemaValidator::Node;

    // Keeps references to both arguments, so they must outlive the compiler. The finished nodes do
    // not refer to the compiler itself.
    Compiler(const Json& document, std::vector<std::unique_ptr<Node>>& nodes)
        : m_document(document)
        , m_nodes(nodes)
    {
    }

    // Returns the node for a pointer and compiles it on the first request. Nodes are allocated one
    // by one, so their addresses hold while the list grows.
    const Node* compileAt(const std::string& pointer)
    {
        if (auto found = m_byPointer.find(pointer); found != m_byPointer.end())
            return found->second;
        const Json* schema = nullptr;
        try {
            schema = &m_document.at(Json::json_pointer(pointer));
        } catch (const Json::exception&) {
            throw std::invalid_argument("unresolvable schema reference: #" + pointer);
        }
        m_nodes.push_back(std::make_unique<Node>());
        Node* node = m_nodes.back().get();
        // Registered before it is filled. A schema whose property refers back to "#" then finds
        // the root node already here and links to it; registering afterwards would recurse without
        // end.
        m_byPointer.emplace(pointer, node);
        fill(*node, *schema, pointer);
        return node;
    }

private:
    const Json& m_document;
    std::vector<std::unique_ptr<Node>>& m_nodes;
    std::unordered_map<std::string, Node*> m_byPointer;

    // The key is escaped on the way, so a property named "a/b" is looked up as "/properties/a~1b"
    // and not as two steps.
    const Node* child(const std::string& pointer, std::string_view key)
    {
        std::string path = pointer;
        appendPointerKey(path, key);
        return compileAt(path);
    }

    const Node* child(const std::string& pointer, std::string_view key, std::size_t index)
    {
        std::string path = pointer;
        appendPointerKey(path, key);
        appendPointerIndex(path, index);
        return compileAt(path);
    }

    static double number(const Json& value, const std::string& keyword)
    {
        if (!value.is_number())
            throw std::invalid_argument(keyword + " must be a number");
        return value.get<double>();
    }

    // Takes integers from 0 upwards. A negative number and a float such as 3.0 are both refused.
    static std::size_t count(const Json& value, const std::string& keyword)
    {
        if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
            throw std::invalid_argument(keyword + " must be a non-negative integer");
        return value.get<std::size_t>();
    }

    static unsigned typeBit(const std::string& name)
    {
        if (name == "null")
            return TypeNull;
        if (name == "boolean")
            return TypeBoolean;
        if (name == "object")
            return TypeObject;
        if (name == "array")
            return TypeArray;
        if (name == "number")
            return TypeNumber;
        if (name == "integer")
            return TypeInteger;
        if (name == "string")
            return TypeString;
        throw std::invalid_argument("unknown type: " + name);
    }

    void fill(Node& node, const Json& schema, const std::string& pointer)
    {
        // The schema `true` leaves a node without rules, which accepts everything; `false` gives
        // one that rejects everything.
        if (schema.is_boolean()) {
            node.alwaysFalse = !schema.get<bool>();
            return;
        }
        if (!schema.is_object())
            throw std::invalid_argument("schema at #" + pointer + " is neither an object nor a boolean");

        for (const auto& [keyword, value] : schema.items()) {
            if (keyword == "$ref") {
                const std::string target = value.get<std::string>();
                if (target.empty() || target[0] != '#')
                    throw std::invalid_argument("only local references are supported: " + target);
                // "#/definitions/color" becomes the pointer "/definitions/color", and "#" alone
                // becomes the empty pointer, which is the root. A schema under "definitions" is
                // compiled only when a reference leads to it.
                node.ref = compileAt(target.substr(1));
            } else if (keyword == "type") {
                // A single name sets one bit; a list such as ["string", "null"] combines the bits
                // of its names.
                if (value.is_string()) {
                    node.types = typeBit(value.get<std::string>());
                } else {
                    for (const Json& name : value)
                        node.types |= typeBit(name.get<std::string>());
                }
            } else if (keyword == "const") {
                node.constValue = value;
            } else if (keyword == "enum") {
                node.enumValues = value.get<std::vector<Json>>();
            } else if (keyword == "minimum") {
                node.minimum = number(value, keyword);
            } else if (keyword == "maximum") {
                node.maximum = number(value, keyword);
            } else if (keyword == "exclusiveMinimum") {
                node.exclusiveMinimum = number(value, keyword);
            } else if (keyword == "exclusiveMaximum") {
                node.exclusiveMaximum = number(value, keyword);
            } else if (keyword == "minLength") {
                node.minLength = count(value, keyword);
            } else if (keyword == "maxLength") {
                node.maxLength = count(value, keyword);
            } else if (keyword == "pattern") {
                node.pattern = compilePattern(value.get<std::string>());
            } else if (keyword == "items") {
                if (value.is_array())
                    throw std::invalid_argument("list-form items are not supported");
                node.items = child(pointer, keyword);
            } else if (keyword == "minItems") {
                node.minItems = count(value, keyword);
            } else if (keyword == "maxItems") {
                node.maxItems = count(value, keyword);
            } else if (keyword == "uniqueItems") {
                node.uniqueItems = value.get<bool>();
            } else if (keyword == "required") {
                node.required = value.get<std::vector<std::string>>();
            } else if (keyword == "properties") {
                // Each subschema is compiled through its pointer and not from the loop's value, so
                // a "$ref" to the same place shares the node.
                std::string base = pointer;
                appendPointerKey(base, keyword);
                for (const auto& [name, sub] : value.items())
                    node.properties.emplace(name, child(base, name));
            } else if (keyword == "patternProperties") {
                std::string base = pointer;
                appendPointerKey(base, keyword);
                for (const auto& [source, sub] : value.items())
                    node.patternProperties.emplace_back(compilePattern(source), child(base, source));
            } else if (keyword == "additionalProperties") {
                node.additionalProperties = child(pointer, keyword);
            } else if (keyword == "propertyNames") {
                node.propertyNames = child(pointer, keyword);
            } else if (keyword == "minProperties") {
                node.minProperties = count(value, keyword);
            } else if (keyword == "maxProperties") {
                node.maxProperties = count(value, keyword);
            } else if (keyword == "allOf" || keyword == "anyOf" || keyword == "oneOf") {
                auto& list = keyword == "allOf" ? node.allOf : keyword == "anyOf" ? node.anyOf : node.oneOf;
                for (std::size_t i = 0; i < value.size(); ++i)
                    list.push_back(child(pointer, keyword, i));
            } else if (keyword == "not") {
                node.notSchema = child(pointer, keyword);
            } else if (keyword == "if") {
                // check() looks at the "then" and "else" nodes only if this one is set; without an
                // "if" they have no effect.
                node.ifSchema = child(pointer, keyword);
            } else if (keyword == "then") {
                node.thenSchema = child(pointer, keyword);
            } else if (keyword == "else") {
                node.elseSchema = child(pointer, keyword);
            } else if (keyword == "title") {
                node.title = QString::fromStdString(value.get<std::string>());
            } else if (keyword == "$schema" || keyword == "$id" || keyword == "$comment" || keyword == "description"
                || keyword == "definitions" || keyword == "default" || keyword == "examples") {
                // annotations
            } else {
                // Refusing the schema keeps a rule that is not implemented here from being
                // silently ignored.
                throw std::invalid_argument("unsupported schema keyword: " + keyword);
            }
        }
    }
};

} // namespace

JsonSchemaValidator::JsonSchemaValidator(const Json& schema)
{
    Compiler compiler(schema, m_nodes);
    // The empty pointer addresses the whole document. What is reachable from it gets compiled now,
    // so mistakes there show up at construction.
    m_root = compiler.compileAt("");
}

// Defined where Node is a complete type, which deleting the nodes requires.
JsonSchemaValidator::~JsonSchemaValidator() = default;

QList<ValidationErrorDetail> JsonSchemaValidator::validate(const Json& instance) const
{
    // Held for the entire walk, so calls on one validator run one after another.
    QMutexLocker lock(&m_mutex);
    QList<ValidationErrorDetail> errors;
    Context context;
    context.errors = &errors;
    check(*m_root, instance, context);
    return errors;
}

// Returns whether the value fits the node. Errors are added to the context's list if it has one. A
// wrong type ends the check at once, since the remaining rules would only add noise about a value
// of the wrong kind.
bool JsonSchemaValidator::check(const Node& node, const Json& value, Context& context) const
{
    if (node.alwaysFalse)
        return context.fail(QStringLiteral("is not allowed"));
    if (node.ref)
        return check(*node.ref, value, context);

    if (node.types) {
        bool typeOk = false;
        switch (value.type()) {
        case Json::value_t::null:
            typeOk = node.types & TypeNull;
            break;
        case Json::value_t::boolean:
            typeOk = node.types & TypeBoolean;
            break;
        case Json::value_t::object:
            typeOk = node.types & TypeObject;
            break;
        case Json::value_t::array:
            typeOk = node.types & TypeArray;
            break;
        case Json::value_t::string:
            typeOk = node.types & TypeString;
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // "number" takes any number; "integer" alone takes 4 and 4.0 but not 4.5.
            typeOk = (node.types & TypeNumber) || ((node.types & TypeInteger) && isInteger(value));
            break;
        default:
            break;
        }
        if (!typeOk)
            return context.fail(QStringLiteral("must be ") + typeNames(node.types));
    }

    bool ok = true;
    // True once a failure has settled the verdict and nobody collects errors. While errors are
    // collected it stays false, so the remaining rules are still checked.
    auto stop = [&] { return !ok && !context.errors; };

    // Numbers are compared by value across their storage types, so 1 equals 1.0.
    if (node.constValue && value != *node.constValue)
        ok = context.fail(QStringLiteral("must be equal to ") + QString::fromStdString(node.constValue->dump()));
    if (node.enumValues && !stop()) {
        bool found = false;
        for (const Json& allowed : *node.enumValues) {
            if (value == allowed) {
                found = true;
                break;
            }
        }
        if (!found) {
            QString message = QStringLiteral("must be one of the allowed values");
            // Up to 8 allowed values are spelled out in the message; from 9 on the general wording
            // stays.
            if (node.enumValues->size() <= 8) {
                QStringList values;
                for (const Json& allowed : *node.enumValues)
                    values << QString::fromStdString(allowed.dump());
                message = QStringLiteral("must be one of ") + values.join(QStringLiteral(", "));
            }
            ok = context.fail(message);
        }
    }
    if (stop())
        return false;

    // Rules for one type say nothing about the others: a string passes a node that only sets
    // `minimum`. The call stands before `&& ok` so that it runs, and reports its errors, even
    // after an earlier failure.
    if (value.is_number())
        ok = checkNumber(node, value, context) && ok;
    else if (value.is_string())
        ok = checkString(node, value, context) && ok;
    else if (value.is_array())
        ok = checkArray(node, value, context) && ok;
    else if (value.is_object())
        ok = checkObject(node, value, context) && ok;
    if (stop())
        return false;

    // Each part must hold, so these run with the caller's error list and report their own
    // violations.
    for (const Node* sub : node.allOf) {
        ok = check(*sub, value, context) && ok;
        if (stop())
            return false;
    }

    // The remaining keywords only need a verdict from their subschemas.
    QList<ValidationErrorDetail>* errors = context.errors;
    // Runs a subschema without an error list and puts the list back afterwards. A form that fails
    // while alternatives are tried must not leave errors behind, since another form may still
    // match.
    auto passes = [&](const Node& sub) {
        context.errors = nullptr;
        const bool result = check(sub, value, context);
        context.errors = errors;
        return result;
    };

    if (!node.anyOf.empty()) {
        bool any = false;
        for (const Node* sub : node.anyOf) {
            if (passes(*sub)) {
                any = true;
                break;
            }
        }
        if (!any)
            ok = context.fail(QStringLiteral("must match one of the allowed forms"));
    }
    // Two matches are as wrong as none, so the forms are counted without stopping at the first
    // match.
    if (!node.oneOf.empty() && !stop()) {
        int matching = 0;
        for (const Node* sub : node.oneOf) {
            if (passes(*sub))
                ++matching;
        }
        if (matching != 1)
            ok = context.fail(QStringLiteral("must match exactly one of the allowed forms"));
    }
    if (node.notSchema && !stop() && passes(*node.notSchema)) {
        // A title on the excluded schema makes the message concrete: with the title "a cycle" it
        // reads "must not contain a cycle".
        ok = context.fail(node.notSchema->title.isEmpty()
                ? QStringLiteral("must not match the excluded form")
                : QStringLiteral("must not contain ") + node.notSchema->title);
    }
    // The condition itself reports nothing. The chosen branch runs with the caller's error list,
    // and a branch the schema leaves out accepts the value.
    if (node.ifSchema && !stop()) {
        const Node* branch = passes(*node.ifSchema) ? node.thenSchema : node.elseSchema;
        if (branch)
            ok = check(*branch, value, context) && ok;
    }
    return ok;
}

bool JsonSchemaValidator::checkNumber(const Node& node, const Json& value, Context& context) const
{
    const double v = value.get<double>();
    bool ok = true;
    // The comparisons are negated so that a NaN, which compares false with everything, fails each
    // bound that is set.
    if (node.minimum && !(v >= *node.minimum))
        ok = context.fail(QStringLiteral("must be >= ") + ecmaNumberText(*node.minimum));
    if (node.exclusiveMinimum && !(v > *node.exclusiveMinimum))
        ok = context.fail(QStringLiteral("must be > ") + ecmaNumberText(*node.exclusiveMinimum));
    if (node.maximum && !(v <= *node.maximum))
        ok = context.fail(QStringLiteral("must be <= ") + ecmaNumberText(*node.maximum));
    if (node.exclusiveMaximum && !(v < *node.exclusiveMaximum))
        ok = context.fail(QStringLiteral("must be < ") + ecmaNumberText(*node.exclusiveMaximum));
    return ok;
}

bool JsonSchemaValidator::checkString(const Node& node, const Json& value, Context& context) const
{
    bool ok = true;
    if (node.minLength || node.maxLength) {
        // Lengths are counted in code points and not in bytes, so "é" has length 1 although it
        // takes two bytes.
        const std::size_t length = codePointCount(value.get_ref<const std::string&>());
        if (node.minLength && length < *node.minLength)
            ok = context.fail(
                QStringLiteral("must not be shorter than ") + plural(*node.minLength, "character", "characters"));
        if (node.maxLength && length > *node.maxLength)
            ok = context.fail(
                QStringLiteral("must not be longer than ") + plural(*node.maxLength, "character", "characters"));
        // With only a verdict wanted, the pattern match can be skipped.
        if (!ok && !context.errors)
            return false;
    }
    // The match may begin anywhere in the text, so a pattern that must cover the whole string
    // needs its own "^" and "$".
    if (node.pattern && !node.pattern->regex.match(context.textOf(value)).hasMatch())
        ok = context.fail(QStringLiteral("must match pattern \"") + node.pattern->source + QLatin1Char('"'));
    return ok;
}

bool JsonSchemaValidator::checkArray(const Node& node, const Json& value, Context& context) const
{
    bool ok = true;
    const std::size_t size = value.size();
    if (node.minItems && size < *node.minItems)
        ok = context.fail(QStringLiteral("must have at least ") + plural(*node.minItems, "item", "items"));
    if (node.maxItems && size > *node.maxItems)
        ok = context.fail(QStringLiteral("must have at most ") + plural(*node.maxItems, "item", "items"));
    // A wrong size settles the verdict before the costlier look at the items.
    if (!ok && !context.errors)
        return false;
    if (node.uniqueItems && size > 1) {
        // Orders the pointers by the values they point at, so equal items meet in the map without
        // comparing every pair.
        auto less = [](const Json* a, const Json* b) { return *a < *b; };
        std::map<const Json*, std::size_t, decltype(less)> seen(less);
        for (std::size_t i = 0; i < size; ++i) {
            auto [place, inserted] = seen.emplace(&value[i], i);
            if (!inserted) {
                // ["a", "b", "a"] fails at i = 2, where the map still holds position 0: items 0
                // and 2 are equal. Only this first pair is reported.
                ok = context.fail(QStringLiteral("must not contain duplicates (items %1 and %2 are equal)")
                                      .arg(place->second)
                                      .arg(i));
                if (!context.errors)
                    return false;
                break;
            }
        }
    }
    if (node.items) {
        // At "/colors" the length 7 is kept; item 2 is checked at "/colors/2", and the path is cut
        // back to 7 before the next item.
        const std::size_t pathLength = context.path.size();
        for (std::size_t i = 0; i < size; ++i) {
            appendPointerIndex(context.path, i);
            ok = check(*node.items, value[i], context) && ok;
            context.path.resize(pathLength);
            if (!ok && !context.errors)
                return false;
        }
    }
    return ok;
}

bool JsonSchemaValidator::checkObject(const Node& node, const Json& value, Context& context) const
{
    bool ok = true;
    // A missing property is reported at the object's own path, since it has no path of its own.
    for (const std::string& name : node.required) {
        if (!value.contains(name))
            ok = context.fail(QStringLiteral("must have required property ") + quoted(name));
    }
    const std::size_t size = value.size();
    if (node.minProperties && size < *node.minProperties)
        ok = context.fail(
            QStringLiteral("must have at least ") + plural(*node.minProperties, "property", "properties"));
    if (node.maxProperties && size > *node.maxProperties)
        ok = context.fail(QStringLiteral("must have at most ") + plural(*node.maxProperties, "property", "properties"));
    if (!ok && !context.errors)
        return false;

    // Keys are converted to QString only if there are patterns to match them against.
    const bool needsKeyText = !node.patternProperties.empty();
    const std::size_t pathLength = context.path.size();
    for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        appendPointerKey(context.path, key);
        if (node.propertyNames) {
            QList<ValidationErrorDetail> nameErrors;
            QList<ValidationErrorDetail>* errors = context.errors;
            const std::string memberPath = context.path;
            // Errors about the name go into a list of their own, so they can be reworded before
            // they reach the caller's list. In verdict mode there is no list here either.
            context.errors = errors ? &nameErrors : nullptr;
            const Json name(key);
            const bool nameOk = check(*node.propertyNames, name, context);
            context.errors = errors;
            context.path = memberPath;
            context.textOwner = nullptr; // `name` dies here; its address may be reused
            if (!nameOk) {
                ok = false;
                if (!errors) {
                    context.path.resize(pathLength);
                    return false;
                }
                // Only the messages are taken over; fail() adds them at the member's path with
                // "name " in front, as in "name must not be longer than 5 characters".
                for (const ValidationErrorDetail& detail : nameErrors)
                    context.fail(QStringLiteral("name ") + detail.message);
            }
        }

        // Tells whether `properties` or a pattern covered the key. Both apply when both match, and
        // additionalProperties is left for keys that neither covers.
        bool matched = false;
        if (auto found = node.properties.find(key); found != node.properties.end()) {
            matched = true;
            ok = check(*found->second, member, context) && ok;
        }
        if (needsKeyText) {
            const QString keyText = QString::fromStdString(key);
            for (const auto& [pattern, sub] : node.patternProperties) {
                if (pattern.regex.match(keyText).hasMatch()) {
                    matched = true;
                    ok = check(*sub, member, context) && ok;
                }
            }
        }
        if (!matched && node.additionalProperties) {
            // Handled here and not through check(), whose general "is not allowed" would not say
            // that the property itself is the problem.
            if (node.additionalProperties->alwaysFalse)
                ok = context.fail(QStringLiteral("is not an allowed property"));
            else
                ok = check(*node.additionalProperties, member, context) && ok;
        }
        // Cut back before the early return as well, because the caller goes on using the same
        // path.
        context.path.resize(pathLength);
        if (!ok && !context.errors)
            return false;
    }
    return ok;
}

} // namespace kladdora::avatars
