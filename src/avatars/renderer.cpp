// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/renderer.h"

#include "avatars/svg_text.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kladdora::avatars {

namespace {

// Builds the SVG text of an avatar from the style's element tree and the resolver's choices.
// render() writes the body first, wraps it in transforms and a clip, and then puts metadata and
// definitions in front of it. The order matters because walking elements and attributes fills
// m_definitions with component groups and gradients, which must all be there before the defs block
// is written. Ids carry the seed hash, and an optional last pass over the finished text adds a
// random suffix to them.
QString jsonText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString();
}

// A value that isn't an object, a missing member and a member that isn't a string all give an
// empty text, so callers can compare the result without checking types first.
QString memberText(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto found = object.find(key);
    return found == object.end() ? QString() : jsonText(*found);
}

// Works on whole code points rather than UTF-16 units, so letters outside the basic plane are
// recognised too.
bool isLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// A word as its letters, each with the combining marks that follow it.
using Word = QStringList;

// A word is an unbroken run of letters. Digits, spaces, punctuation and marks with no letter
// before them separate words: "max 7b" gives the words m-a-x and b.
QList<Word> wordsOf(const QString& text)
{
    QList<Word> words;
    const std::u32string codePoints = text.toStdU32String();
    std::size_t i = 0;
    while (i < codePoints.size()) {
        if (!isLetter(codePoints[i])) {
            ++i;
            continue;
        }
        Word word;
        while (i < codePoints.size() && isLetter(codePoints[i])) {
            // Keeps "e" followed by U+0301 as one entry, so taking the first letter of a word
            // doesn't lose its accent or split the pair.
            std::u32string cluster(1, codePoints[i++]);
            while (i < codePoints.size() && isMark(codePoints[i]))
                cluster += codePoints[i++];
            word << QString::fromStdU32String(cluster);
        }
        words << word;
    }
    return words;
}

// The content goes in as it is, so callers escape plain text first. Both values are filled in by
// one arg() call, which leaves a "%1" inside the content untouched.
QString element(const char* name, const QString& content)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), content);
}

} // namespace

Renderer::Renderer(Resolver& resolver)
    : m_resolver(resolver)
    , m_style(resolver.style())
{
}

QString Renderer::seedHash()
{
    if (!m_seedHash) {
        const QString source = m_style.meta().source.name.value_or(QString());
        const QString seed = m_resolver.seed();
        // Padding to eight digits keeps the length fixed: 0x1a2b becomes "00001a2b".
        m_seedHash
            = QStringLiteral("%1").arg(fnv1a({QStringView(source), u":", QStringView(seed)}), 8, 16, QLatin1Char('0'));
    }
    return *m_seedHash;
}

QString Renderer::initials()
{
    // The optional tells "not computed yet" from "computed and empty", so a seed without letters
    // is also worked out just once.
    if (!m_initials)
        m_initials = initialsOf(m_resolver.seed());
    return *m_initials;
}

QString Renderer::initialsOf(const QString& seed)
{
    // Without this, "Anna's" would split into "Anna" and "s" and give "AS" instead of "AN". U+02BC
    // has to go for another reason: Unicode classes it as a letter, so it could itself become an
    // initial.
    auto removeApostrophes = [](QString& text) {
        text.removeIf([](QChar c) {
            return c == QChar(0x0060) || c == QChar(0x00B4) || c == QChar(0x0027) || c == QChar(0x02BC);
        });
    };
    QString text = seed;
    bool cut = false;
    // Everything from the first "@" on is dropped, so the domain of a mail address doesn't supply
    // the second initial.
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        text.truncate(at);
        cut = true;
    }
    for (;;) {
        removeApostrophes(text);
        const QList<Word> words = wordsOf(text);
        if (words.isEmpty()) {
            // Nothing before the "@" had a letter, so the whole seed gets one more try: "@anna" is
            // cut to nothing, then gives "AN". Clearing the flag ends the loop if the second try
            // finds no word either.
            if (!cut)
                return {};
            text = seed;
            cut = false;
            continue;
        }
        QString result;
        // One word supplies its first two letters, or its only one. With more words, the first and
        // the last supply one each and those between are ignored.
        if (words.size() == 1)
            result = words.front().mid(0, 2).join(QString());
        else
            result = words.front().front() + words.back().front();
        return result.toUpper();
    }
}

QString Renderer::rightsText(const Meta& meta)
{
    const QString source = meta.source.name.value_or(QString());
    const QString sourceUrl = meta.source.url.value_or(QString());
    const QString creator = meta.creator.name.value_or(QString());
    const QString license = meta.license.name.value_or(QString());
    const QString licenseUrl = meta.license.url.value_or(QString());
    // Links alone don't make a line; it takes a source, creator or license name.
    if (source.isEmpty() && creator.isEmpty() && license.isEmpty())
        return {};

    // A named source is quoted, a missing one becomes the bare word Design, and a missing creator
    // becomes Unknown. A creator "Ann" with nothing else gives: Design by “Ann”.
    QString design
        = source.isEmpty() ? QStringLiteral("Design") : QStringLiteral("\u201C") + source + QStringLiteral("\u201D");
    if (!sourceUrl.isEmpty())
        design += QStringLiteral(" (") + sourceUrl + QLatin1Char(')');
    const QString author = QStringLiteral("\u201C") + (creator.isEmpty() ? QStringLiteral("Unknown") : creator)
        + QStringLiteral("\u201D");

    QString text;
    // All three conditions must hold. Source "Fig", creator "Ann" and license "CC0" give: Remix of
    // “Fig” by “Ann”, licensed under “CC0”. With the license "MIT" the first two words are left
    // out.
    if (license != QStringLiteral("MIT") && creator != QStringLiteral("Wendrix") && !source.isEmpty())
        text += QStringLiteral("Remix of ");
    text += design + QStringLiteral(" by ") + author;
    if (!license.isEmpty()) {
        text += QStringLiteral(", licensed under \u201C") + license + QStringLiteral("\u201D");
        if (!licenseUrl.isEmpty())
            text += QStringLiteral(" (") + licenseUrl + QLatin1Char(')');
    }
    return text;
}

QString Renderer::metadata() const
{
    const Meta& meta = m_style.meta();
    const QString source = meta.source.name.value_or(QString());
    const QString sourceUrl = meta.source.url.value_or(QString());
    const QString creator = meta.creator.name.value_or(QString());
    const QString licenseUrl = meta.license.url.value_or(QString());
    const QString rights = rightsText(meta);
    // The license name needs no test of its own, because it makes the rights text non-empty. The
    // two links do, since rightsText() returns nothing when they stand alone.
    if (source.isEmpty() && creator.isEmpty() && sourceUrl.isEmpty() && licenseUrl.isEmpty() && rights.isEmpty())
        return {};

    QString description;
    if (!source.isEmpty())
        description += element("dc:title", xmlEscape(source));
    if (!creator.isEmpty())
        description += element("dc:creator", xmlEscape(creator));
    if (!sourceUrl.isEmpty())
        description += QStringLiteral("<dc:source xsi:type=\"dcterms:URI\">") + xmlEscape(sourceUrl)
            + QStringLiteral("</dc:source>");
    if (!licenseUrl.isEmpty())
        description += QStringLiteral("<dcterms:license xsi:type=\"dcterms:URI\">") + xmlEscape(licenseUrl)
            + QStringLiteral("</dcterms:license>");
    // rightsText() returns plain text, so it is escaped here like the other values.
    if (!rights.isEmpty())
        description += element("dc:rights", xmlEscape(rights));

    return QStringLiteral("<metadata"
                          " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                          " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                          " xmlns:dcterms=\"http://purl.org/dc/terms/\">"
                          "<rdf:RDF><rdf:Description>")
        + description + QStringLiteral("</rdf:Description></rdf:RDF></metadata>");
}

QString Renderer::render()
{
    const Canvas& canvas = m_style.canvas();
    const QString w = svgNumberText(canvas.width);
    const QString h = svgNumberText(canvas.height);
    const QString halfW = svgNumberText(canvas.width / 2);
    const QString halfH = svgNumberText(canvas.height / 2);

    // 1. Background.
    QString background;
    // A palette without colors leaves the rectangle out altogether. Otherwise colorReference() may
    // also register a gradient.
    if (!m_resolver.color(QStringLiteral("background")).isEmpty()) {
        background = QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>")
                         .arg(w, h, xmlEscape(colorReference(QStringLiteral("background"))));
    }

    // 2.–6. Body and the avatar-wide transforms, innermost first.
    QString body;
    body.reserve(8192);
    // Runs before the definitions are written, because components, colors and nested defs add to
    // m_definitions during the walk.
    renderElements(body, canvas.elements);
    const double scale = m_resolver.scale();
    // Scales about the center of the canvas: move the center to the origin, scale, move back. At
    // width 100 and scale 0.5, x = 0 goes to -50, -25 and then 25. Each later step wraps this
    // group from outside, so the order of these blocks decides the picture.
    if (scale != 1) {
        body = QStringLiteral("<g transform=\"translate(%1, %2) scale(%3) translate(%4, %5)\">")
                   .arg(halfW, halfH, svgNumberText(scale), svgNumberText(-canvas.width / 2),
                       svgNumberText(-canvas.height / 2))
            + body + QStringLiteral("</g>");
    }
    // A negative scale mirrors the drawing to the far side of the origin, and the translation
    // brings it back, so x becomes width - x. Coming before the rotation and the shift, the flip
    // doesn't reverse their direction.
    const QString flip = m_resolver.flip();
    if (flip == QStringLiteral("horizontal"))
        body = QStringLiteral("<g transform=\"translate(%1, 0) scale(-1, 1)\">").arg(w) + body + QStringLiteral("</g>");
    else if (flip == QStringLiteral("vertical"))
        body = QStringLiteral("<g transform=\"translate(0, %1) scale(1, -1)\">").arg(h) + body + QStringLiteral("</g>");
    else if (flip == QStringLiteral("both"))
        body = QStringLiteral("<g transform=\"translate(%1, %2) scale(-1, -1)\">").arg(w, h) + body
            + QStringLiteral("</g>");
    const double rotate = m_resolver.rotate();
    if (rotate != 0)
        body = QStringLiteral("<g transform=\"rotate(%1, %2, %3)\">").arg(svgNumberText(rotate), halfW, halfH) + body
            + QStringLiteral("</g>");
    const double translateX = m_resolver.translateX();
    const double translateY = m_resolver.translateY();
    // The shifts are percentages of the canvas: 10 on a width of 200 moves by 20 units. As the
    // outermost transform, the shift follows the canvas axes whatever the rotation.
    if (translateX != 0 || translateY != 0) {
        body = QStringLiteral("<g transform=\"translate(%1, %2)\">")
                   .arg(svgNumberText(translateX / 100 * canvas.width), svgNumberText(translateY / 100 * canvas.height))
            + body + QStringLiteral("</g>");
    }

    // 7. The rounded clip, present also at radius 0.
    const double radius = m_resolver.borderRadius();
    const QString clipId = QStringLiteral("clip-") + seedHash();
    // The radius is a percentage of each side, so 50 on a square canvas gives a circle and on any
    // other an ellipse.
    m_definitions.insert(clipId,
        QStringLiteral("<clipPath id=\"%1\"><rect width=\"%2\" height=\"%3\" rx=\"%4\" ry=\"%5\"/></clipPath>")
            .arg(
                clipId, w, h, svgNumberText(canvas.width * radius / 100), svgNumberText(radius / 100 * canvas.height)));
    // The background sits inside the clip but outside the body's transforms: it gets the rounded
    // corners and still fills the canvas when the avatar is scaled, turned or shifted.
    const QString content
        = QStringLiteral("<g clip-path=\"url(#%1)\">").arg(clipId) + background + body + QStringLiteral("</g>");

    // 8. Metadata.
    const QString meta = metadata();

    // 10. Root attributes (before the definitions are written out, so that a
    // gradient referenced from them still lands in <defs>).
    QStringList rootAttributes {
        QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\""),
        QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(w, h),
    };
    // Held in a local because listOf() is given its address.
    const Json styleAttributes = m_style.attributes();
    QString rendered;
    renderAttributes(rendered, ElementAttribute::listOf(&styleAttributes));
    // renderAttributes() puts a space before each attribute, and the join below adds its own, so
    // the first one is dropped.
    if (!rendered.isEmpty())
        rootAttributes << rendered.mid(1);
    // With a title the image is announced to assistive technology under that name; without one it
    // is hidden from it.
    const std::optional<QString> title = m_resolver.title();
    if (title)
        rootAttributes << QStringLiteral("role=\"img\"") << QStringLiteral("aria-label=\"%1\"").arg(xmlEscape(*title));
    else
        rootAttributes << QStringLiteral("aria-hidden=\"true\"");
    // One size serves as both width and height. Without it only the viewBox is written, and the
    // place of use decides the size.
    if (const std::optional<double> size = m_resolver.size()) {
        const QString sizeText = svgNumberText(*size);
        rootAttributes << QStringLiteral("width=\"%1\"").arg(sizeText) << QStringLiteral("height=\"%1\"").arg(sizeText);
    }

    // 9. Definitions.
    QString definitions;
    if (!m_definitions.isEmpty()) {
        definitions = QStringLiteral("<defs>");
        for (const auto& [id, text] : m_definitions)
            definitions += text;
        definitions += QStringLiteral("</defs>");
    }

    // 11. The document.
    QString svg = QStringLiteral("<svg ") + rootAttributes.join(QLatin1Char(' ')) + QLatin1Char('>')
        + QStringLiteral("<!-- Generated by Wendrix (%1) -->").arg(QLatin1String(kGeneratorUrl)) + meta + definitions;
    if (title)
        svg += QStringLiteral("<title>") + xmlEscape(*title) + QStringLiteral("</title>");
    svg += content + QStringLiteral("</svg>");

    // 12. Ids made unique per rendering on request.
    if (m_resolver.idRandomization()) {
        const auto value = static_cast<quint32>(std::floor(QRandomGenerator::global()->generateDouble() * 16777215));
        svg = randomizeIds(svg, QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')));
    }
    return svg;
}

void Renderer::renderElements(QString& out, const std::vector<ElementNode>& elements)
{
    for (const ElementNode& element : elements)
        renderElement(out, element);
}

// Handles the types element, text and component; a node of another type writes nothing.
void Renderer::renderElement(QString& out, const ElementNode& node)
{
    if (node.type() == QLatin1String("element")) {
        // The conditional yields a temporary string, which the reference keeps alive to the end of
        // the block.
        const QString& name = node.name() ? *node.name() : QString();
        if (name.isEmpty())
            return;
        if (name == QLatin1String("defs")) {
            // Children of defs go to the shared definitions instead of the current position, each
            // through a buffer of its own. Those that render to nothing are skipped.
            for (const ElementNode& child : node.children()) {
                QString text;
                renderElement(text, child);
                if (text.isEmpty())
                    continue;
                // Read after the child is rendered, since that may itself add definitions. With
                // three stored, a child without an id gets the key "_3"; this is only a map key
                // and isn't written into the child's text.
                const QString id
                    = child.idText() ? *child.idText() : QStringLiteral("_") + QString::number(m_definitions.size());
                m_definitions.insert(id, text);
            }
            return;
        }
        const qsizetype start = out.size();
        out += QLatin1Char('<');
        out += name;
        renderAttributes(out, node.attributeList());
        // The position of the closing ">", remembered so that the tag can be turned into a
        // self-closing one once it is known whether the children wrote anything.
        const qsizetype open = out.size();
        out += QLatin1Char('>');
        renderElements(out, node.children());
        if (out.size() > open + 1) {
            out += QLatin1String("</");
            out += name;
            out += QLatin1Char('>');
            return;
        }
        // There were children but none wrote anything, so the element is taken back, opening tag
        // included. One with an id stays, because something may refer to it. Definitions
        // registered along the way stay as well.
        if (!node.children().empty() && !node.hasId()) {
            out.truncate(start);
            return;
        }
        // Cuts off the ">" and closes the tag in place, so an element without content becomes, for
        // example, a bare path tag.
        out.truncate(open);
        out += QLatin1String("/>");
        return;
    }
    if (node.type() == QLatin1String("text")) {
        const Json* value = node.value();
        // Only a string or an object of type "variable" writes text. Both are escaped here, since
        // variables can carry text from the seed.
        if (!value)
            return;
        if (value->is_string())
            out += xmlEscape(jsonText(*value));
        else if (value->is_object() && memberText(*value, "type") == QLatin1String("variable"))
            out += xmlEscape(variable(memberText(*value, "name")));
        return;
    }
    if (node.type() == QLatin1String("component"))
        renderComponent(out, node);
}

void Renderer::renderComponent(QString& out, const ElementNode& node)
{
    const QString& name = node.name() ? *node.name() : QString();
    if (name.isEmpty())
        return;
    // No variant, an empty name, or a component or variant the style doesn't have all mean that
    // nothing is drawn, not even an empty reference.
    const std::optional<QString> variantName = m_resolver.variant(name);
    if (!variantName || variantName->isEmpty())
        return;
    const Component* component = m_style.components().find(name);
    if (!component)
        return;
    const ComponentVariant* variant = component->variants().find(*variantName);
    if (!variant)
        return;

    // A component that extends another uses that one's name. If "eyesB" extends "eyes", its
    // variant "round" gets an id starting "eyes-round-", the same as for "eyes" itself.
    const QString id
        = component->extends().value_or(name) + QLatin1Char('-') + *variantName + QLatin1Char('-') + seedHash();
    // The first use renders the group and later ones just point to it. It is stored after its
    // elements are rendered, so definitions nested in it are already registered by then.
    if (!m_definitions.contains(id)) {
        QString group = QStringLiteral("<g id=\"") + id + QStringLiteral("\">");
        renderElements(group, variant->elements);
        group += QLatin1String("</g>");
        m_definitions.insert(id, group);
    }

    const ComponentTransform transform = m_resolver.componentTransform(name);
    const double w = component->width();
    const double h = component->height();
    // Shifts are percentages of the component's own size; rotation and scale work about its
    // center. SVG applies a transform list from the right, so the component is scaled first, then
    // rotated, then shifted.
    QStringList transforms;
    if (transform.translateX != 0 || transform.translateY != 0) {
        transforms << QStringLiteral("translate(%1, %2)")
                          .arg(svgNumberText(transform.translateX / 100 * w),
                              svgNumberText(transform.translateY / 100 * h));
    }
    if (transform.rotate != 0)
        transforms << QStringLiteral("rotate(%1, %2, %3)")
                          .arg(svgNumberText(transform.rotate), svgNumberText(w / 2), svgNumberText(h / 2));
    if (transform.scale != 1) {
        transforms << QStringLiteral("translate(%1, %2) scale(%3) translate(%4, %5)")
                          .arg(svgNumberText(w / 2), svgNumberText(h / 2), svgNumberText(transform.scale),
                              svgNumberText(-w / 2), svgNumberText(-h / 2));
    }

    out += QLatin1String("<use");
    if (transforms.isEmpty()) {
        renderAttributes(out, node.attributeList());
    } else {
        // The node's own transform must stay in front of the chosen ones, so that it applies last
        // and places the already adjusted component. A second transform attribute isn't possible
        // in XML, hence one combined value.
        QString own;
        for (const ElementAttribute& attribute : node.attributeList()) {
            if (attribute.key == QLatin1String("transform") && attribute.kind == ElementAttribute::Kind::Text) {
                // Takes the plain text, not the escaped form, because renderAttributes() escapes
                // the combined value; otherwise it would be escaped twice.
                own = attribute.text;
                break;
            }
        }
        const QString combined
            = (own.isEmpty() ? QString() : own + QLatin1Char(' ')) + transforms.join(QLatin1Char(' '));
        renderAttributes(out, node.attributeList(), &combined);
    }
    out += QStringLiteral(" href=\"#");
    out += id;
    out += QLatin1String("\"/>");
}

void Renderer::renderAttributes(QString& out, const std::vector<ElementAttribute>& attributes, const QString* transform)
{
    const auto write = [&out](const QString& key, const QString& escaped) {
        out += QLatin1Char(' ');
        out += key;
        out += QLatin1String("=\"");
        out += escaped;
        out += QLatin1Char('"');
    };
    bool transformWritten = false;
    for (const ElementAttribute& attribute : attributes) {
        // Replaces the first transform whatever its kind, and in its original position. The flag
        // then keeps the fallback at the end from adding another.
        if (transform && !transformWritten && attribute.key == QLatin1String("transform")) {
            write(attribute.key, xmlEscape(*transform));
            transformWritten = true;
            continue;
        }
        switch (attribute.kind) {
        case ElementAttribute::Kind::Text:
            // Text attributes already hold their escaped form, so it is copied as it stands.
            // Colors and variables are looked up now and have to be escaped here.
            write(attribute.key, attribute.escaped);
            break;
        case ElementAttribute::Kind::Color:
            // May register a gradient as a side effect, which is why no attributes can be rendered
            // after the defs block is written.
            write(attribute.key, xmlEscape(colorReference(attribute.text)));
            break;
        case ElementAttribute::Kind::Variable:
            write(attribute.key, xmlEscape(variable(attribute.text)));
            break;
        case ElementAttribute::Kind::Skipped:
            break;
        }
    }
    if (transform && !transformWritten)
        write(QStringLiteral("transform"), xmlEscape(*transform));
}

QString Renderer::variable(const QString& name)
{
    if (name == QStringLiteral("initial")) {
        const QString all = initials();
        if (all.isEmpty())
            return {};
        // Takes the first code point, which is two UTF-16 units outside the basic plane; cutting
        // the pair would leave invalid text. The initials are already upper-cased, so a seed
        // starting with "ß" gives "S".
        return all.at(0).isHighSurrogate() && all.size() > 1 ? all.left(2) : all.left(1);
    }
    if (name == QStringLiteral("initials"))
        return initials();
    if (name == QStringLiteral("fontWeight"))
        return svgNumberText(m_resolver.fontWeight());
    if (name == QStringLiteral("fontFamily"))
        return m_resolver.fontFamily();
    return {};
}

QString Renderer::colorReference(const QString& palette)
{
    if (const auto known = m_colorReferences.constFind(palette); known != m_colorReferences.constEnd())
        return *known;
    QString reference = newColorReference(palette);
    m_colorReferences.insert(palette, reference);
    return reference;
}

QString Renderer::newColorReference(const QString& palette)
{
    const QStringList colors = m_resolver.color(palette);
    const QString fill = m_resolver.colorFill(palette);
    // A gradient needs at least two colors, which also keeps n - 1 below from being zero.
    // Otherwise the first color is used directly, or "none" when there are none.
    if (fill != QStringLiteral("solid") && colors.size() >= 2) {
        const QString id = palette + QStringLiteral("-color-") + seedHash();
        // Every fill other than "solid" and "linear" ends up radial.
        const QString kind
            = fill == QStringLiteral("linear") ? QStringLiteral("linearGradient") : QStringLiteral("radialGradient");
        const double angle = m_resolver.colorAngle(palette);
        QString text = QLatin1Char('<') + kind + QStringLiteral(" id=\"") + id + QLatin1Char('"');
        // By default a gradient is measured against the box of the shape it fills, so 0.5, 0.5
        // turns it about the middle of that box.
        if (angle != 0)
            text += QStringLiteral(" gradientTransform=\"rotate(%1, 0.5, 0.5)\"").arg(svgNumberText(angle));
        text += QLatin1Char('>');
        const auto n = colors.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Spreads the stops evenly: three colors land at 0, 50 and 100. The second percent
            // sign is literal, as no digit follows it.
            text += QStringLiteral("<stop offset=\"%1%\" stop-color=\"%2\"/>")
                        .arg(svgNumberText(static_cast<double>(i) / static_cast<double>(n - 1) * 100),
                            xmlEscape(colors.at(i)));
        }
        text += QStringLiteral("</") + kind + QLatin1Char('>');
        m_definitions.insert(id, text);
        return QStringLiteral("url(#%1)").arg(id);
    }
    return colors.isEmpty() ? QStringLiteral("none") : colors.front();
}

QString Renderer::randomizeIds(const QString& svg, const QString& suffix)
{
    // The word boundary keeps attributes that merely end in these letters, such as grid, from
    // counting as declarations.
    const QRegularExpression declared(QStringLiteral("\\bid=\"([^\"]*)\""));
    QStringList ids;
    QSet<QString> seen;
    for (auto it = declared.globalMatch(svg); it.hasNext();) {
        const QString id = it.next().captured(1);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    // Without any id the alternatives below would be empty and match empty references, so the text
    // is returned unchanged.
    if (ids.isEmpty())
        return svg;

    // One pass over the text with every id as a literal alternative, longest
    // first, so each reference is rewritten exactly once.
    QStringList alternatives = ids;
    std::stable_sort(alternatives.begin(), alternatives.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // An id can contain characters with a meaning in patterns, such as a dot, which must match
    // only themselves.
    for (QString& alternative : alternatives)
        alternative = QRegularExpression::escape(alternative);
    const QString any = QStringLiteral("(") + alternatives.join(QLatin1Char('|')) + QLatin1Char(')');
    // Each of the three forms has three groups: opening, id, closing. Only declared ids are
    // alternatives, so a reference to anything else keeps its text.
    const QRegularExpression references(QStringLiteral("(id=\")") + any + QStringLiteral("(\")|(url\\(#)") + any
        + QStringLiteral("(\\))|(href=\"#)") + any + QStringLiteral("(\")"));

    QString out;
    qsizetype last = 0;
    for (auto it = references.globalMatch(svg); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        int group = 1;
        // Groups that took no part in the match start at -1, so this finds the form that did: 1, 4
        // or 7. For "url(#a)" it stops at 4, and with the suffix "00ff00" the result is
        // "url(#a-00ff00)".
        while (match.capturedStart(group) < 0)
            group += 3;
        // Copies the untouched text between the previous match and this one; the line after the
        // loop adds what follows the last match.
        out += QStringView(svg).mid(last, match.capturedStart() - last);
        out += match.captured(group) + match.captured(group + 1) + QLatin1Char('-') + suffix
            + match.captured(group + 2);
        last = match.capturedEnd();
    }
    out += QStringView(svg).mid(last);
    return out;
}

} // namespace kladdora::avatars
