// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/nav_item.h"
#include "testkit/await.h"
#include "ui/theme/icons.h"
#include "ui/theme/painted_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Every one-line field has the same height, so rows of a form line up.
TEST(Theme, OneLineFieldsShareTheirHeight)
{
    theme::apply(*qApp);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* line = new QLineEdit(QStringLiteral("Text"));
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("2025/26"));
    auto* spin = new QSpinBox;
    auto* date = new QDateEdit;
    date->setCalendarPopup(true);
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(combo), static_cast<QWidget*>(spin),
             static_cast<QWidget*>(date)})
        layout->addWidget(field);
    form.show();
    QCoreApplication::processEvents();

    EXPECT_GE(line->height(), 36);
    EXPECT_EQ(combo->height(), line->height());
    EXPECT_EQ(spin->height(), line->height());
    EXPECT_EQ(date->height(), line->height());
}

// An icon button keeps its square in a row of small text, once styled; its
// icon fades when the button is disabled, as a ghost button has no other
// way to show it.
TEST(Theme, IconButtonsStaySquareAndFadeWhenDisabled)
{
    theme::apply(*qApp);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* label = new QLabel(QStringLiteral("Schriftlich"));
    theme::setTextStyle(label, theme::TextStyle::smallMuted);
    QPushButton* button = makeIconButton(icons::pencil(theme::color::text), QStringLiteral("Bearbeiten"));
    layout->addWidget(label);
    layout->addWidget(button);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->size(), QSize(36, 36));

    const auto alphaSum = [&](QIcon::Mode mode) {
        const QImage image = button->icon().pixmap(QSize(16, 16), mode).toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    EXPECT_LT(alphaSum(QIcon::Disabled), alphaSum(QIcon::Normal) * 6 / 10);
}

// A label shown at the width it asks for shows its whole text.
TEST(Theme, ElidedLabelAtItsOwnWidthKeepsItsText)
{
    theme::apply(*qApp);
    for (const QString& text :
        {QStringLiteral("Mündlich"), QStringLiteral("Schriftlich"), QStringLiteral("Referate")}) {
        ElidedLabel label(text);
        label.resize(label.sizeHint());
        label.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(label.isElided()) << qPrintable(text);
    }
}

// Text a widget paints itself in one of the text styles looks as a label
// of that style does.
TEST(Theme, PaintedTextMatchesTheLabelsOfItsStyle)
{
    theme::apply(*qApp);
    using Style = theme::TextStyle;
    for (const Style style :
        {Style::body, Style::pageTitle, Style::title, Style::heading, Style::small, Style::muted, Style::smallMuted}) {
        QWidget card;
        auto* layout = new QVBoxLayout(&card);
        auto* label = new QLabel(QStringLiteral("Halbjahresnote"));
        theme::setTextStyle(label, style);
        layout->addWidget(label);
        card.show();
        QCoreApplication::processEvents();
        const QFont painted = theme::textFont(style);
        EXPECT_EQ(label->font().pixelSize(), painted.pixelSize()) << int(style);
        EXPECT_EQ(label->font().weight(), painted.weight()) << int(style);
        EXPECT_EQ(label->font().families(), painted.families()) << int(style);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), theme::textColor(style)) << int(style);
    }
}

TEST(Theme, ApplyingTwiceChangesNothing)
{
    theme::apply(*qApp);
    QStyle* style = QApplication::style();
    const QString sheet = qApp->styleSheet();
    theme::apply(*qApp);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_FALSE(sheet.isEmpty());
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& color)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text, icon, focus ring and control border of the theme against each
// surface it is drawn on: 4.5:1 for text, 3:1 for large text, icons, the
// focus ring and the borders of controls. Not in the list, as WCAG exempts
// them: disabled controls (disabledText, disabledBorder, primaryDisabled,
// destructiveDisabled) and pure decoration (border of cards, tables and
// separators; the hover, pressed and selected surfaces, which the text on
// them is checked against instead).
TEST(Theme, ColoursReachWcagAaContrast)
{
    namespace c = theme::color;
    constexpr double text = 4.5;
    constexpr double graphic = 3.0;
    const struct {
        const char* pair;
        QColor foreground;
        QColor background;
        double least;
    } pairs[] = {
        {"text on background", c::text, c::background, text},
        {"text on muted", c::text, c::muted, text},
        {"text on subtle rows", c::text, c::subtle, text},
        {"text on hover", c::text, c::hover, text},
        {"text on pressed / selected", c::text, c::pressed, text},
        {"muted text on background", c::mutedText, c::background, text},
        {"muted text on muted", c::mutedText, c::muted, text},
        {"muted text on subtle rows", c::mutedText, c::subtle, text},
        {"muted text on selected", c::mutedText, c::pressed, text},
        {"placeholder on background", c::mutedText, c::background, text},
        {"primary text on primary", c::primaryText, c::primary, text},
        {"primary text on primary hover", c::primaryText, c::primaryHover, text},
        {"primary text on primary pressed", c::primaryText, c::primaryPressed, text},
        {"primary text on destructive", c::primaryText, c::destructive, text},
        {"primary text on destructive hover", c::primaryText, c::destructiveHover, text},
        {"primary text on destructive pressed", c::primaryText, c::destructivePressed, text},
        {"badge text (primary) on muted", c::primary, c::muted, text},
        {"destructive on background", c::destructive, c::background, text},
        {"destructive on subtle rows", c::destructive, c::subtle, text},
        {"icon (text) on background", c::text, c::background, graphic},
        {"icon (muted text) on background", c::mutedText, c::background, graphic},
        {"icon (muted text) on muted", c::mutedText, c::muted, graphic},
        {"focus ring on background", c::focusRing, c::background, graphic},
        {"focus ring on muted", c::focusRing, c::muted, graphic},
        {"focus ring on subtle rows", c::focusRing, c::subtle, graphic},
        {"focus ring on selected", c::focusRing, c::pressed, graphic},
        {"inner ring (primary text) on primary", c::primaryText, c::primary, graphic},
        {"inner ring (primary text) on destructive", c::primaryText, c::destructive, graphic},
        {"control border on background", c::controlBorder, c::background, graphic},
        {"control border on subtle rows", c::controlBorder, c::subtle, graphic},
        {"control border on muted", c::controlBorder, c::muted, graphic},
        {"control border under the pointer on background", c::controlBorderHover, c::background, graphic},
        {"refused input border on background", c::destructive, c::background, graphic},
        {"ticked check box on background", c::primary, c::background, graphic},
        {"scroll bar handle on background", c::controlBorder, c::background, graphic},
    };
    QString table;
    bool allPass = true;
    for (const auto& pair : pairs) {
        const double ratio = contrast(pair.foreground, pair.background);
        const bool pass = ratio >= pair.least;
        allPass = allPass && pass;
        table += QStringLiteral("%1 %2 on %3: %4 (at least %5)%6\n")
                     .arg(QString::fromLatin1(pair.pair), -50)
                     .arg(pair.foreground.name(), pair.background.name())
                     .arg(ratio, 0, 'f', 2)
                     .arg(pair.least, 0, 'f', 1)
                     .arg(pass ? QString() : QStringLiteral("  FAILS"));
    }
    EXPECT_TRUE(allPass) << qPrintable(table);
}

// The style sheet names the colours of the table and sizes that follow the
// font; every name is filled in.
TEST(Theme, StyleSheetFillsInEveryName)
{
    const QString sheet = theme::styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    const qsizetype at = sheet.indexOf(QRegularExpression(QStringLiteral("@[A-Za-z]+[^A-Za-z]")));
    // The header comment explains the names; past it none is left.
    const qsizetype comment = sheet.indexOf(QStringLiteral("*/"));
    EXPECT_TRUE(at < 0 || at < comment) << qPrintable(sheet.mid(at, 60));
    EXPECT_TRUE(sheet.contains(theme::color::focusRing.name(QColor::HexRgb).toUpper()));
}

// The style sheet as written names every colour it uses, so that the table
// is the only place a tone is given.
TEST(Theme, StyleSheetWritesNoColourOfItsOwn)
{
    QFile file(QStringLiteral(":/kladdora/theme/theme.qss"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString written = QString::fromUtf8(file.readAll());
    const auto literal = QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{3,8}\\b|rgba?\\(")).match(written);
    EXPECT_FALSE(literal.hasMatch()) << qPrintable(written.mid(literal.capturedStart(), 40));
}

// Pixels of `image` within a small distance of `color` (antialiasing).
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= 12 && std::abs(pixel.green() - color.green()) <= 12
                && std::abs(pixel.blue() - color.blue()) <= 12)
                ++count;
        }
    }
    return count;
}

// Every kind of control that takes the keyboard focus shows the focus ring:
// with the focus, its picture has a ring of pixels in the ring's colour that
// it lacks without.
TEST(Theme, FocusedControlsShowTheFocusRing)
{
    theme::apply(*qApp);
    const auto button = [](theme::ButtonKind kind) {
        return [kind]() -> QWidget* {
            auto* b = new QPushButton(QStringLiteral("Speichern"));
            theme::setKind(b, kind);
            return b;
        };
    };
    const struct {
        const char* kind;
        std::function<QWidget*()> make;
    } controls[] = {
        {"outlined button", button(theme::ButtonKind::outlined)},
        {"primary button", button(theme::ButtonKind::primary)},
        {"ghost button", button(theme::ButtonKind::ghost)},
        {"destructive button", button(theme::ButtonKind::destructive)},
        {"icon-only button",
            [] { return makeIconButton(icons::pencil(theme::color::text), QStringLiteral("Bearbeiten")); }},
        {"compact button",
            [] {
                auto* b = new QPushButton(QStringLiteral("Hinzufügen"));
                b->setProperty("compact", true);
                return b;
            }},
        {"input", [] { return new QLineEdit(QStringLiteral("7b")); }},
        {"selection",
            [] {
                auto* combo = new QComboBox;
                combo->addItems({QStringLiteral("1. Halbjahr"), QStringLiteral("Ganzes Jahr")});
                return combo;
            }},
        {"spin box", [] { return new QSpinBox; }},
        {"check box", [] { return new QCheckBox(QStringLiteral("Abwesend")); }},
        {"ticked check box",
            [] {
                auto* box = new QCheckBox(QStringLiteral("Abwesend"));
                box->setChecked(true);
                return box;
            }},
        {"radio button", [] { return new QRadioButton(QStringLiteral("Punkte")); }},
        {"tab bar",
            [] {
                auto* tabs = new QTabBar;
                tabs->addTab(QStringLiteral("Schüler"));
                tabs->addTab(QStringLiteral("Fächer"));
                tabs->setFocusPolicy(Qt::StrongFocus);
                return tabs;
            }},
        {"list and its current item",
            [] {
                auto* list = new QListWidget;
                list->addItems({QStringLiteral("Anna"), QStringLiteral("Ben")});
                list->setCurrentRow(0);
                return list;
            }},
        {"sidebar entry",
            [] {
                auto* item = new NavItem(QStringLiteral("7b"));
                item->setFocusPolicy(Qt::StrongFocus);
                return item;
            }},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit;
        QWidget* subject = control.make();
        layout->addWidget(elsewhere);
        layout->addWidget(subject);
        layout->addStretch();
        window.resize(320, 260);
        window.show();
        QApplication::setActiveWindow(&window);

        elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return elsewhere->hasFocus(); }));
        const int without = pixelsNear(subject->grab().toImage(), theme::color::focusRing);

        subject->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return subject->hasFocus(); }));
        int with = 0;
        // A ring, not a stray pixel: at least 40 more pixels of its colour.
        EXPECT_TRUE(waitUntil(
            [&] {
                with = pixelsNear(subject->grab().toImage(), theme::color::focusRing);
                return with >= without + 40;
            },
            2000))
            << "ring pixels without focus " << without << ", with " << with;
    }
}

} // namespace
} // namespace kladdora
