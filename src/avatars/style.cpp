// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/style.h"

#include "avatars/document_validator.h"
#include "avatars/json_document.h"
#include "avatars/svg_text.h"
#include "avatars/validation_error.h"

namespace kladdora::avatars {

namespace {

// Checks a JSON style definition and builds the read-only views that Style hands out. Both parse()
// overloads end in fromJson(), which validates, copies the document into a Data object and reads
// metadata, canvas, components and colours from that copy. The small lookup helpers return nothing
// for a missing or wrongly typed member, so callers can chain them and supply defaults. Element
// nodes keep raw pointers into the JSON they were built from, so the copy must exist before them
// and stay unchanged. Aliases are checked before components are built, because the alias pass
// looks up finished targets.
QString toQString(const Json& text)
{
    return QString::fromStdString(text.get_ref<const std::string&>());
}

// The result points into the object and is valid only as long as that object is unchanged. A
// member holding JSON null still yields a non-null pointer.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Accepts a null object so that the result of member() can be passed straight in; a missing parent
// then simply means no text.
std::optional<QString> optionalText(const Json* object, const char* key)
{
    if (!object)
        return std::nullopt;
    const Json* value = member(*object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(*value);
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<Range> optionalRange(const Json* object, const char* key)
{
    if (!object)
        return std::nullopt;
    const Json* value = member(*object, key);
    if (!value || !value->is_object())
        return std::nullopt;
    // {"max": 5} becomes 0 to 5 without a step. A missing bound counts as 0, while a missing step
    // stays absent.
    Range range;
    range.min = optionalNumber(*value, "min").value_or(0);
    range.max = optionalNumber(*value, "max").value_or(0);
    range.step = optionalNumber(*value, "step");
    return range;
}

QStringList textList(const Json* list)
{
    QStringList texts;
    if (!list || !list->is_array())
        return texts;
    for (const Json& entry : *list) {
        if (entry.is_string())
            texts << toQString(entry);
    }
    return texts;
}

std::shared_ptr<const ComponentData> buildComponentData(const Json& component)
{
    auto data = std::make_shared<ComponentData>();
    data->width = optionalNumber(component, "width").value_or(0);
    data->height = optionalNumber(component, "height").value_or(0);
    // Left empty when absent, not defaulted, so that Resolver::variant() can tell it from a set
    // value and apply its own 100.
    data->probability = optionalNumber(component, "probability");
    data->rotate = optionalRange(&component, "rotate");
    data->scale = optionalRange(&component, "scale");
    // May be null; optionalRange() then leaves both axes without a range.
    const Json* translate = member(component, "translate");
    data->translate.x = optionalRange(translate, "x");
    data->translate.y = optionalRange(translate, "y");
    if (const Json* variants = member(component, "variants"); variants && variants->is_object()) {
        for (const auto& [name, variant] : variants->items()) {
            ComponentVariant view;
            view.name = QString::fromStdString(name);
            view.elements = ElementNode::listOf(member(variant, "elements"));
            view.tags = textList(member(variant, "tags"));
            view.weight = optionalNumber(variant, "weight").value_or(1);
            // Copied out beforehand because the insert call moves view, and view.name passed in
            // that same call could be read after the move.
            const QString key = view.name;
            data->variants.insert(key, std::move(view));
        }
    }
    return data;
}

// Aliases must name an existing component that is not itself an alias.
void validateAliases(const Json& document)
{
    const Json* components = member(document, "components");
    if (!components || !components->is_object())
        return;
    // Problems are collected across all components, so one exception reports every bad alias at
    // once.
    QList<ValidationErrorDetail> details;
    for (const auto& [name, component] : components->items()) {
        const Json* extends = member(component, "extends");
        if (!extends || !extends->is_string())
            continue;
        const QString target = toQString(*extends);
        const QString path = QStringLiteral("/components/") + QString::fromStdString(name) + QStringLiteral("/extends");
        // Looks in the whole components object, so an alias may stand before its target in the
        // document.
        const Json* targetComponent = member(*components, extends->get_ref<const std::string&>().c_str());
        if (!targetComponent) {
            details.append({path, QStringLiteral("references unknown component \"%1\"").arg(target)});
        } else if (member(*targetComponent, "extends")) {
            details.append(
                {path, QStringLiteral("references alias \"%1\" \u2014 alias chains are not allowed").arg(target)});
        }
    }
    if (!details.isEmpty())
        throw StyleValidationError(std::move(details));
}

} // namespace

std::vector<ElementAttribute> ElementAttribute::listOf(const Json* attributes)
{
    std::vector<ElementAttribute> list;
    if (!attributes || !attributes->is_object())
        return list;
    list.reserve(attributes->size());
    for (const auto& [key, value] : attributes->items()) {
        ElementAttribute attribute;
        attribute.key = QString::fromStdString(key);
        // A string is literal text, stored raw and escaped. An object is a reference whose name
        // goes into text; any type other than "color", or none, makes it a variable.
        if (value.is_string()) {
            attribute.kind = Kind::Text;
            attribute.text = toQString(value);
            attribute.escaped = xmlEscape(attribute.text);
        } else if (value.is_object()) {
            const std::optional<QString> type = optionalText(&value, "type");
            attribute.kind = type == QStringLiteral("color") ? Kind::Color : Kind::Variable;
            attribute.text = optionalText(&value, "name").value_or(QString());
        }
        // Values of other types are appended as well, with their key and the default fields, so
        // the list has one entry for each member.
        list.push_back(std::move(attribute));
    }
    return list;
}

ElementNode::ElementNode(const Json& element)
{
    if (const Json* type = member(element, "type"); type && type->is_string())
        m_type = toQString(*type);
    if (const Json* name = member(element, "name"); name && name->is_string())
        m_name = toQString(*name);
    if (const Json* attributes = member(element, "attributes"); attributes && attributes->is_object()) {
        // A pointer into the document, not a copy, as is m_value below. The JSON has to outlive
        // this node.
        m_attributes = attributes;
        m_attributeList = ElementAttribute::listOf(attributes);
        if (const Json* id = member(*attributes, "id")) {
            // Any id other than null counts, including an object that refers to a variable, but
            // only a string id fills m_idText.
            m_hasId = !id->is_null();
            if (id->is_string())
                m_idText = toQString(*id);
        }
    }
    m_value = member(element, "value");
    const Json* children = member(element, "children");
    // True for an empty array too, which keeps "children": [] distinct from a missing member.
    m_hasChildren = children && children->is_array();
    // listOf() constructs nodes and so comes back to this constructor; the recursion goes as deep
    // as the elements are nested.
    m_children = listOf(children);
}

std::vector<ElementNode> ElementNode::listOf(const Json* elements)
{
    std::vector<ElementNode> nodes;
    if (!elements || !elements->is_array())
        return nodes;
    // The size is an upper bound, because entries that are not objects are skipped.
    nodes.reserve(elements->size());
    for (const Json& element : *elements) {
        if (element.is_object())
            nodes.emplace_back(element);
    }
    return nodes;
}

struct Style::Data {
    // The nodes in canvas and components point into this value, so it is kept beside them and must
    // not be modified once they exist.
    Json document;
    Meta meta;
    Canvas canvas;
    OrderedMap<Component> components;
    OrderedMap<ColorDefinition> colors;
};

Style::Style(std::shared_ptr<const Data> data)
    : d(std::move(data))
{
}

Style Style::parse(std::string_view jsonText)
{
    json_document::Decoded decoded = json_document::decode(jsonText);
    // Problems found while decoding end the call before the style rules are checked.
    if (!decoded.problems.isEmpty())
        throw StyleValidationError(std::move(decoded.problems));
    return fromJson(decoded.value);
}

Style Style::parse(const QByteArray& jsonText)
{
    // Passing the size explicitly means that a zero byte inside the data does not cut the text
    // short. The view borrows the bytes of jsonText, which outlive this call.
    return parse(std::string_view(jsonText.constData(), static_cast<std::size_t>(jsonText.size())));
}

Style Style::fromJson(const Json& document)
{
    document_validator::validateStyle(document);

    auto data = std::make_shared<Data>();
    data->document = document;
    // Everything below must read from this copy and not from the parameter, or the pointers in the
    // nodes would dangle once the caller's JSON is gone.
    const Json& doc = data->document;

    const Json* meta = member(doc, "meta");
    const Json* license = meta ? member(*meta, "license") : nullptr;
    const Json* creator = meta ? member(*meta, "creator") : nullptr;
    const Json* source = meta ? member(*meta, "source") : nullptr;
    data->meta.license = {optionalText(license, "name"), optionalText(license, "url")};
    data->meta.creator = {optionalText(creator, "name")};
    data->meta.source = {optionalText(source, "name"), optionalText(source, "url")};

    if (const Json* canvas = member(doc, "canvas")) {
        data->canvas.width = optionalNumber(*canvas, "width").value_or(0);
        data->canvas.height = optionalNumber(*canvas, "height").value_or(0);
        data->canvas.elements = ElementNode::listOf(member(*canvas, "elements"));
    }

    // Has to come before the alias pass, which silently leaves out an alias whose target it cannot
    // find.
    validateAliases(doc);

    if (const Json* components = member(doc, "components"); components && components->is_object()) {
        // Holds the data of plain components by name, for the second pass to look up alias
        // targets.
        OrderedMap<std::shared_ptr<const ComponentData>> bases;
        for (const auto& [name, component] : components->items()) {
            if (member(component, "extends"))
                continue;
            const QString key = QString::fromStdString(name);
            auto componentData = buildComponentData(component);
            bases.insert(key, componentData);
            data->components.insert(key, Component(key, std::nullopt, componentData));
        }
        // A separate pass is needed because an alias can precede its target in the document. It
        // also places all aliases after the plain components.
        for (const auto& [name, component] : components->items()) {
            const Json* extends = member(component, "extends");
            if (!extends)
                continue;
            const QString target = toQString(*extends);
            if (const auto* targetData = bases.find(target)) {
                const QString key = QString::fromStdString(name);
                // The alias keeps its own name but shares the target's ComponentData, so nothing
                // is copied. Apart from "extends", no member of the alias is read here.
                data->components.insert(key, Component(key, target, *targetData));
            }
        }
    }

    if (const Json* colors = member(doc, "colors"); colors && colors->is_object()) {
        for (const auto& [name, palette] : colors->items()) {
            // Colours are stored as written and brought into hex form later by
            // Resolver::planPalette(). References to other palettes are not followed here; a loop
            // among them shows up in Resolver::color().
            ColorDefinition definition;
            definition.values = textList(member(palette, "values"));
            definition.notEqualTo = textList(member(palette, "notEqualTo"));
            definition.contrastTo = optionalText(&palette, "contrastTo");
            data->colors.insert(QString::fromStdString(name), std::move(definition));
        }
    }

    // Converting to a pointer to const ends the building phase: from here on Data is reached only
    // through read-only access.
    return Style(std::move(data));
}

// This reference and those from the accessors below stay valid as long as at least one Style
// sharing the data exists.
const Meta& Style::meta() const
{
    return d->meta;
}
const Canvas& Style::canvas() const
{
    return d->canvas;
}
const OrderedMap<Component>& Style::components() const
{
    return d->components;
}
const OrderedMap<ColorDefinition>& Style::colors() const
{
    return d->colors;
}
const Json& Style::document() const
{
    return d->document;
}

Json Style::attributes() const
{
    const Json* attributes = member(d->document, "attributes");
    // An "attributes" member that is not an object is treated like a missing one, so callers can
    // count on getting an object.
    return attributes && attributes->is_object() ? *attributes : Json::object();
}

} // namespace kladdora::avatars
