#include "ui/theme/theme.h"

#include "ui/theme/kladdora_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QStyle>

namespace kladdora::theme {

namespace {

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
    return "outlined";
}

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
        p.setColor(group, QPalette::Dark, color::focusRing);
        p.setColor(group, QPalette::Shadow, color::mutedText);
        p.setColor(group, QPalette::ToolTipBase, color::primary);
        p.setColor(group, QPalette::ToolTipText, color::primaryText);
        p.setColor(group, QPalette::Link, color::primary);
        p.setColor(group, QPalette::LinkVisited, color::primary);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color::focusRing);
    return p;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/kladdora/theme/theme.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

void apply(QApplication& application)
{
    const QString sheet = styleSheet();
    if (application.property("kladdoraTheme").toBool() && application.styleSheet() == sheet)
        return;

    // Fusion draws the same on every platform and follows palette and style
    // sheet closely; our proxy adds the small indicators in the theme's tones.
    QApplication::setStyle(new KladdoraStyle);
    QApplication::setPalette(palette());

    // Noto Sans where it is installed, else the platform's sans-serif.
    QFont font(QStringLiteral("Noto Sans"));
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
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

void setDestructive(QWidget* widget, bool destructive)
{
    setStyleProperty(widget, "tone", destructive ? QStringLiteral("destructive") : QString());
}

void makeCard(QFrame* frame)
{
    setStyleProperty(frame, "card", true);
}

void repolish(QWidget* widget)
{
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace kladdora::theme
