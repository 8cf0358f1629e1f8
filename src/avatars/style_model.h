// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/json_types.h"
#include "avatars/ordered_map.h"
#include "avatars/range.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Read-only views over a validated style definition. They point into the
// document that their Style owns and are only valid while that Style (or a
// copy of it) lives.
namespace kladdora::avatars {

// One attribute of an element as the renderer writes it, prepared once per
// style so that drawing an avatar does not decode the same JSON again.
struct ElementAttribute {
    enum class Kind {
        Text, // a text value; `text` holds it as is, `escaped` ready for the document
        Color, // {"type": "color", "name": …}; `text` holds the palette name
        Variable, // any other object; `text` holds its "name"
        Skipped, // a value of another type: written by nobody
    };
    QString key;
    Kind kind = Kind::Skipped;
    QString text;
    QString escaped;

    // The attributes of a map in its order; empty for null or a non-object.
    static std::vector<ElementAttribute> listOf(const Json* attributes);
};

// One element object: text, component reference, style sheet or SVG element.
class ElementNode {
public:
    explicit ElementNode(const Json& element);

    const QString& type() const { return m_type; }
    const std::optional<QString>& name() const { return m_name; }
    // The attribute map, or null when the element has none.
    const Json* attributes() const { return m_attributes; }
    // The text value or variable object, or null when absent.
    const Json* value() const { return m_value; }
    // True when the element has a "children" list (even an empty one).
    bool hasChildren() const { return m_hasChildren; }
    const std::vector<ElementNode>& children() const { return m_children; }
    // The attribute map read once, in its order.
    const std::vector<ElementAttribute>& attributeList() const { return m_attributeList; }
    // True when the attributes hold an "id" that is not null.
    bool hasId() const { return m_hasId; }
    // The "id" attribute when it is a text.
    const std::optional<QString>& idText() const { return m_idText; }

    static std::vector<ElementNode> listOf(const Json* elements);

private:
    QString m_type;
    std::optional<QString> m_name;
    const Json* m_attributes = nullptr;
    std::vector<ElementAttribute> m_attributeList;
    bool m_hasId = false;
    std::optional<QString> m_idText;
    const Json* m_value = nullptr;
    bool m_hasChildren = false;
    std::vector<ElementNode> m_children;
};

struct MetaLicense {
    std::optional<QString> name;
    std::optional<QString> url;
};

struct MetaCreator {
    std::optional<QString> name;
};

struct MetaSource {
    std::optional<QString> name;
    std::optional<QString> url;
};

struct Meta {
    MetaLicense license;
    MetaCreator creator;
    MetaSource source;
};

struct Canvas {
    double width = 0;
    double height = 0;
    std::vector<ElementNode> elements;
};

struct ComponentVariant {
    QString name;
    std::vector<ElementNode> elements;
    QStringList tags;
    double weight = 1;
};

struct ComponentTranslate {
    std::optional<Range> x;
    std::optional<Range> y;
};

// What a component draws; an alias shares its target's data.
struct ComponentData {
    double width = 0;
    double height = 0;
    std::optional<double> probability;
    std::optional<Range> rotate;
    std::optional<Range> scale;
    ComponentTranslate translate;
    OrderedMap<ComponentVariant> variants;
};

class Component {
public:
    Component(QString name, std::optional<QString> extends, std::shared_ptr<const ComponentData> data)
        : m_name(std::move(name))
        , m_extends(std::move(extends))
        , m_data(std::move(data))
    {
    }

    const QString& name() const { return m_name; }
    // The target's name for an alias.
    const std::optional<QString>& extends() const { return m_extends; }
    bool isAlias() const { return m_extends.has_value(); }

    double width() const { return m_data->width; }
    double height() const { return m_data->height; }
    const std::optional<double>& probability() const { return m_data->probability; }
    const std::optional<Range>& rotate() const { return m_data->rotate; }
    const std::optional<Range>& scale() const { return m_data->scale; }
    const ComponentTranslate& translate() const { return m_data->translate; }
    const OrderedMap<ComponentVariant>& variants() const { return m_data->variants; }

private:
    QString m_name;
    std::optional<QString> m_extends;
    std::shared_ptr<const ComponentData> m_data;
};

struct ColorDefinition {
    QStringList values;
    QStringList notEqualTo;
    std::optional<QString> contrastTo;
};

} // namespace kladdora::avatars
