// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/theme.h"

#include "ui/theme/kladdora_style.h"
#include "ui/theme/painted_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <utility>

namespace kladdora::theme {

namespace {

// Turns the theme's tables of colours and lengths into the style sheet, palette and fonts the
// application uses. The sheet template is read from the resources and its @ placeholders are
// replaced from the same tables that code painting by hand reads, so both draw alike. Sizes pass
// through one scale factor, captured from the application font before apply() replaces that font
// and kept for the rest of the process. Widgets pick a variant through string properties, and a
// changed property leads to a repolish once the widget has been polished.
const char* kindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::primary:
        return "primary";
    case ButtonKind::outlined:
        return "outlined";
    case ButtonKind::ghost:
        return "ghost";
    case ButtonKind::destructive:
        return "destructive";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast. With no
    // default label above, compilers that check enum switches can report a newly added kind that
    // has no name yet.
    return "outlined";
}

// The returned strings become the value of the textStyle property, so they have to match the
// spelling the style sheet selects on. A new style needs a case here and one in textFont(), and
// textColor() if it is muted.
const char* textStyleName(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return "";
    case TextStyle::pageTitle:
        return "pageTitle";
    case TextStyle::title:
        return "title";
    case TextStyle::heading:
        return "heading";
    case TextStyle::small:
        return "small";
    case TextStyle::muted:
        return "muted";
    case TextStyle::smallMuted:
        return "smallMuted";
    }
    return "";
}

// The pixel height of the platform's default font that the theme's sizes
// are given for: 9 pt at 96 dpi.
constexpr qreal kReferenceFontPixels = 12.0;

// Holds the one captured factor. The optional tells "not measured yet" from a real value, and the
// function-local static is created on first use, so no static initialisation order matters.
std::optional<qreal>& capturedFontScale()
{
    static std::optional<qreal> scale;
    return scale;
}

qreal systemFontScale()
{
    const QFont font = QGuiApplication::font();
    qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : 0.0;
    // QFont reports a pixel size of -1 when it was set in points, so the points are converted with
    // the screen's logical dpi. For example, 12 pt at 96 dpi gives 12 * 96 / 72 = 16 pixels, a
    // factor of 16 / 12, about 1.33. Without a primary screen, 96 dpi is assumed.
    if (pixels <= 0.0 && font.pointSizeF() > 0.0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        pixels = font.pointSizeF() * dpi / 72.0;
    }
    // A font that gives neither size leaves the theme at its nominal sizes.
    return pixels > 0.0 ? pixels / kReferenceFontPixels : 1.0;
}

// The style sheet with its names filled in: @name is a colour or a length
// of the tables, @px(N) a length of N pixels at the default font size.
QString resolveSheet(QString sheet)
{
    static const QRegularExpression sizes(QStringLiteral("@px\\((\\d+)\\)"));
    QString out;
    out.reserve(sheet.size());
    // End of the last match in the original sheet. The result is built in a separate string, so
    // the match positions stay valid while replaced lengths change size. With a factor of 1.33,
    // "@px(14)" becomes "19px".
    qsizetype last = 0;
    for (auto it = sizes.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        out += QString::number(scaled(match.captured(1).toInt())) + QStringLiteral("px");
        last = match.capturedEnd();
    }
    // The text after the last @px, or the whole sheet when there was none.
    out += QStringView(sheet).mid(last);

    std::vector<std::pair<QString, QString>> values;
    for (const NamedColor& entry : namedColors()) {
        const QColor& c = *entry.value;
        // Opaque colours are written as #RRGGBB, others with their alpha on the 0 to 255 scale:
        // primaryTextHover, with alpha 0x33, becomes rgba(250, 250, 250, 51).
        values.emplace_back(QLatin1String(entry.name),
            c.alpha() == 255
                ? c.name(QColor::HexRgb).toUpper()
                : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
    }
    // These lengths go in unscaled, unlike @px(N), because corners and lines keep their width at
    // any font size.
    for (const NamedLength& entry : namedLengths())
        values.emplace_back(QLatin1String(entry.name), QString::number(entry.pixels) + QStringLiteral("px"));
    // Longer names first, so that @primaryText is not read as @primary, nor
    // @focusRingWidth as @focusRing.
    std::sort(
        values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // Plain text replacement, one name after another. No value contains an @, so a replacement
    // cannot create a new placeholder; a name missing from the tables stays in the sheet as
    // written.
    for (const auto& [name, value] : values)
        out.replace(QLatin1Char('@') + name, value);
    return out;
}

// Sets a dynamic property and re-polishes when it really changed.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // A widget not polished yet takes the property with its first polish;
    // polishing it now as well would be wasted work.
    if (widget->testAttribute(Qt::WA_WState_Polished))
        repolish(widget);
}

} // namespace

// The names are the placeholders of the style sheet without their @. Entries point at the inline
// colour constants, which live as long as the program, so the pointers never dangle.
const std::vector<NamedColor>& namedColors()
{
    static const std::vector<NamedColor> table {
        {"background", &color::background},
        {"muted", &color::muted},
        {"subtle", &color::subtle},
        {"hover", &color::hover},
        {"pressed", &color::pressed},
        {"border", &color::border},
        {"controlBorder", &color::controlBorder},
        {"controlBorderHover", &color::controlBorderHover},
        {"text", &color::text},
        {"mutedText", &color::mutedText},
        {"disabledText", &color::disabledText},
        {"disabledBorder", &color::disabledBorder},
        {"primary", &color::primary},
        {"primaryHover", &color::primaryHover},
        {"primaryPressed", &color::primaryPressed},
        {"primaryDisabled", &color::primaryDisabled},
        {"primaryText", &color::primaryText},
        {"primaryTextHover", &color::primaryTextHover},
        {"destructive", &color::destructive},
        {"destructiveHover", &color::destructiveHover},
        {"destructivePressed", &color::destructivePressed},
        {"destructiveDisabled", &color::destructiveDisabled},
        {"focusRing", &color::focusRing},
        {"shadow", &color::shadow},
        {"reportText", &color::reportText},
        {"reportHeaderFill", &color::reportHeaderFill},
        {"reportRule", &color::reportRule},
    };
    return table;
}

const std::vector<NamedLength>& namedLengths()
{
    static const std::vector<NamedLength> table {
        {"controlRadius", corner::control},
        {"cardRadius", corner::card},
        {"smallRadius", corner::small},
        {"focusRingWidth", kFocusRingWidth},
        {"fieldPaddingX", kFieldPaddingX},
        {"fieldPaddingY", kFieldPaddingY},
        {"ringFieldPaddingX", kRingFieldPaddingX},
        {"ringFieldPaddingY", kRingFieldPaddingY},
    };
    return table;
}

// Measured on the first call only, so a later change of the system font has no effect. The first
// call must come before the theme's font is installed: its 14 pixels would otherwise be measured
// as a factor of 14 / 12.
qreal fontScale()
{
    if (!capturedFontScale())
        capturedFontScale() = systemFontScale();
    return *capturedFontScale();
}

// Rounds to whole pixels, so sums of scaled parts can differ by a pixel from the scaled sum.
int scaled(int pixels)
{
    return qRound(pixels * fontScale());
}

QPalette palette()
{
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, color::background);
        p.setColor(group, QPalette::Base, color::background);
        p.setColor(group, QPalette::AlternateBase, color::muted);
        p.setColor(group, QPalette::Button, color::background);
        p.setColor(group, QPalette::WindowText, color::text);
        p.setColor(group, QPalette::Text, color::text);
        p.setColor(group, QPalette::ButtonText, color::text);
        p.setColor(group, QPalette::BrightText, color::primaryText);
        p.setColor(group, QPalette::PlaceholderText, color::mutedText);
        p.setColor(group, QPalette::Highlight, color::primary);
        p.setColor(group, QPalette::HighlightedText, color::primaryText);
        p.setColor(group, QPalette::Light, color::background);
        p.setColor(group, QPalette::Midlight, color::muted);
        p.setColor(group, QPalette::Mid, color::border);
        p.setColor(group, QPalette::Dark, color::controlBorder);
        p.setColor(group, QPalette::Shadow, color::mutedText);
        p.setColor(group, QPalette::ToolTipBase, color::primary);
        p.setColor(group, QPalette::ToolTipText, color::primaryText);
        p.setColor(group, QPalette::Link, color::primary);
        p.setColor(group, QPalette::LinkVisited, color::primary);
    }
    // Has to follow the loop above, which gives the disabled group the normal text colours too.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color::disabledText);
    return p;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/kladdora/theme/theme.qss"));
    // If the resource cannot be opened the sheet is empty, and apply() still installs style,
    // palette and font.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return resolveSheet(QString::fromUtf8(file.readAll()));
}

void apply(QApplication& application)
{
    // The system font's size, before the theme's font replaces it.
    fontScale();
    const QString sheet = styleSheet();
    // Both conditions are needed: the property shows that style, palette and font were installed,
    // and the comparison lets a differing sheet be applied again.
    if (application.property("kladdoraTheme").toBool() && application.styleSheet() == sheet)
        return;

    // Fusion draws the same on every platform and follows palette and style
    // sheet closely; our proxy adds the small indicators in the theme's tones.
    QApplication::setStyle(new KladdoraStyle);
    QApplication::setPalette(palette());

    // Noto Sans where it is installed, else the platform's sans-serif.
    QFont font(QStringLiteral("Noto Sans"));
    // Replaces the family set by the constructor with an ordered list, tried from the front.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels because the factor already includes the dpi; a point size would count it
    // twice.
    font.setPixelSize(scaled(14));
    QApplication::setFont(font);

    application.setStyleSheet(sheet);
    application.setProperty("kladdoraTheme", true);
}

void setKind(QAbstractButton* button, ButtonKind kind)
{
    setStyleProperty(button, "kind", QString::fromLatin1(kindName(kind)));
}

void setTextStyle(QWidget* label, TextStyle style)
{
    setStyleProperty(label, "textStyle", QString::fromLatin1(textStyleName(style)));
}

// Starts from the current application font, so body and muted text have the theme's family and
// size only after apply(). The sizes repeat those of the sheet and must change together with it.
// At a factor of 1.33 a heading is 20 pixels.
QFont textFont(TextStyle style)
{
    // The sizes and weights of theme.qss.
    QFont font = QApplication::font();
    switch (style) {
    case TextStyle::body:
    case TextStyle::muted:
        break;
    case TextStyle::pageTitle:
        font.setPixelSize(scaled(24));
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::title:
        font.setPixelSize(scaled(18));
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::heading:
        font.setPixelSize(scaled(15));
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::small:
    case TextStyle::smallMuted:
        font.setPixelSize(scaled(12));
        break;
    }
    return font;
}

QColor textColor(TextStyle style)
{
    // The destructive tone is a separate property and is not reflected here.
    return style == TextStyle::muted || style == TextStyle::smallMuted ? color::mutedText : color::text;
}

void setDestructive(QWidget* widget, bool destructive)
{
    setStyleProperty(widget, "tone", destructive ? QStringLiteral("destructive") : QString());
}

void makeCard(QFrame* frame)
{
    // Nothing here clears the property again; a second call on the same frame returns early
    // without a repolish.
    setStyleProperty(frame, "card", true);
}

void repolish(QWidget* widget)
{
    // Property selectors are evaluated when a widget is polished, so a changed property shows only
    // after this unpolish and polish pair. The update() then schedules the repaint.
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace kladdora::theme
