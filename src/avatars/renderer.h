// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/ordered_map.h"
#include "avatars/resolver.h"
#include "avatars/style.h"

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
    QString renderElements(const std::vector<ElementNode>& elements);
    QString renderElement(const ElementNode& element);
    QString renderComponent(const ElementNode& element);
    QString renderAttributes(const Json* attributes);
    QString colorReference(const QString& palette);
    QString variable(const QString& name);
    QString metadata() const;

    Resolver& m_resolver;
    Style m_style;
    OrderedMap<QString> m_definitions;
    std::optional<QString> m_seedHash;
    std::optional<QString> m_initials;
};

} // namespace kladdora::avatars
