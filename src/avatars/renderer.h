// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/ordered_map.h"
#include "avatars/resolver.h"
#include "avatars/style.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kladdora::avatars {

// Writes the SVG text of one avatar from a style and the choices of a
// resolver. Lives for one rendering.
class Renderer {
public:
    // The generator's address in the comment of every document.
    static constexpr const char* kGeneratorUrl = "https://vostrel.net/kladdora";

    explicit Renderer(Resolver& resolver);

    QString render();

    // FNV-1a of (source name) + ":" + seed as 8 lower-case hex digits; it
    // makes symbol, gradient and clip ids unique per avatar.
    QString seedHash();
    QString initials();

    // Up to two letters (with their combining marks) from a seed, upper-cased
    // with the full, locale-independent mapping: "Anna Lena Meyer" → "AM",
    // "max@7b" → "MA", "ßen" → "SSE".
    static QString initialsOf(const QString& seed);

    // The attribution line of a style ("“Sprouts” (…) by “Wendrix”, licensed
    // under …"), or empty.
    static QString rightsText(const Meta& meta);

    // Appends "-" + suffix to every id declared with id="…" and to its
    // url(#…) and href="#…" references.
    static QString randomizeIds(const QString& svg, const QString& suffix);

private:
    // Each appends its text to `out`: one buffer grows instead of a string
    // per element being built and copied into its parent's.
    void renderElements(QString& out, const std::vector<ElementNode>& elements);
    void renderElement(QString& out, const ElementNode& element);
    void renderComponent(QString& out, const ElementNode& element);
    // With `transform` set, the "transform" attribute's value is replaced by
    // it (added last when the element has none).
    void renderAttributes(
        QString& out, const std::vector<ElementAttribute>& attributes, const QString* transform = nullptr);
    QString colorReference(const QString& palette);
    QString newColorReference(const QString& palette);
    QString variable(const QString& name);
    QString metadata() const;

    Resolver& m_resolver;
    Style m_style;
    OrderedMap<QString> m_definitions;
    std::optional<QString> m_seedHash;
    std::optional<QString> m_initials;
    // colorReference() by palette: the resolver's answers are fixed once
    // given, so the reference (and its gradient definition) is too.
    QHash<QString, QString> m_colorReferences;
};

} // namespace kladdora::avatars
