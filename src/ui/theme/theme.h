// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's calm light look: one style sheet (theme.qss, a Qt resource)
// on top of the Fusion style, plus a palette in the same zinc tones, so that
// widgets the style sheet does not cover still match.
//
// Widgets choose among the variants of the style sheet through dynamic
// properties; the helpers below set them and re-polish the widget so that a
// change after the widget was shown takes effect at once.

#include <QColor>

#include <vector>

class QAbstractButton;
class QApplication;
class QFrame;
class QPalette;
class QWidget;

namespace kladdora::theme {

// The one colour table of the theme: the style sheet names these tones
// (@background, @mutedText, …), the style and the widgets that paint
// themselves use them directly. Every text, icon, focus ring and control
// border reaches WCAG AA contrast on the surfaces it is drawn on (a test
// checks the pairs); only decoration (card borders, separators, the
// surfaces of hover and selection) and disabled controls stay lighter.
namespace color {
// Surfaces.
inline const QColor background {0xFF, 0xFF, 0xFF};
inline const QColor muted {0xF4, 0xF4, 0xF5};
// Alternate rows and the faint hover of rows.
inline const QColor subtle {0xFA, 0xFA, 0xFA};
// A control under the pointer, and one being pressed.
inline const QColor hover {0xF4, 0xF4, 0xF5};
inline const QColor pressed {0xE4, 0xE4, 0xE7};
// Borders of cards, tables and separators: decoration, not a control.
inline const QColor border {0xE4, 0xE4, 0xE7};
// Borders of controls (inputs, check boxes, outlined buttons, the handle of
// a scroll bar): at least 3:1 on the page.
inline const QColor controlBorder {0x85, 0x85, 0x8E};
inline const QColor controlBorderHover {0x63, 0x63, 0x6B};
// Text.
inline const QColor text {0x09, 0x09, 0x0B};
inline const QColor mutedText {0x63, 0x63, 0x6B};
// Text and indicators of disabled controls (exempt from the contrast rule).
inline const QColor disabledText {0xA1, 0xA1, 0xAA};
inline const QColor disabledBorder {0xD4, 0xD4, 0xD8};
// Filled buttons, selections and notices.
inline const QColor primary {0x18, 0x18, 0x1B};
inline const QColor primaryHover {0x27, 0x27, 0x2A};
inline const QColor primaryPressed {0x3F, 0x3F, 0x46};
inline const QColor primaryDisabled {0x8C, 0x8C, 0x8D};
inline const QColor primaryText {0xFA, 0xFA, 0xFA};
// A light veil under the pointer on a filled surface.
inline const QColor primaryTextHover {0xFA, 0xFA, 0xFA, 0x33};
inline const QColor destructive {0xDC, 0x26, 0x26};
inline const QColor destructiveHover {0xB9, 0x1C, 0x1C};
inline const QColor destructivePressed {0x99, 0x1B, 0x1B};
inline const QColor destructiveDisabled {0xEE, 0x93, 0x93};
// The ring around the control that has the keyboard focus: dark enough for
// 3:1 on every surface, 2 px wide.
inline const QColor focusRing {0x52, 0x52, 0x5B};
// The soft shadow under notices.
inline const QColor shadow {0x09, 0x09, 0x0B, 0x2E};
// Printed reports: black text on the paper, a light fill behind the header
// row of a table and a thin rule under each row.
inline const QColor reportText {0x00, 0x00, 0x00};
inline const QColor reportHeaderFill {0xF5, 0xF5, 0xF5};
inline const QColor reportRule {0xD4, 0xD4, 0xD8};
} // namespace color

// The table above by the names the style sheet uses.
struct NamedColor {
    const char* name;
    const QColor* value;
};
const std::vector<NamedColor>& namedColors();

// Corners and lines that the style sheet and the code that paints both
// draw, in pixels (they do not grow with the font). The style sheet names
// them as well (@controlRadius, …).
namespace corner {
// Buttons, inputs and the entries of lists and of the sidebar.
inline constexpr int control = 6;
// Cards, tables and notices.
inline constexpr int card = 8;
// Small parts: check boxes, the entries of menus and drop-down lists, the
// handle of a scroll bar, the step buttons of a spin box.
inline constexpr int small = 4;
} // namespace corner
// The width of the focus ring.
inline constexpr int kFocusRingWidth = 2;
// The space between the border of a one-line input and its text.
inline constexpr int kFieldPaddingX = 10;
inline constexpr int kFieldPaddingY = 7;
// The same space inside the focus ring (or another border as wide): the
// border grows inwards, the padding shrinks by as much, so the text stays.
inline constexpr int kRingFieldPaddingX = kFieldPaddingX - (kFocusRingWidth - 1);
inline constexpr int kRingFieldPaddingY = kFieldPaddingY - (kFocusRingWidth - 1);

// The lengths above by the names the style sheet uses.
struct NamedLength {
    const char* name;
    int pixels;
};
const std::vector<NamedLength>& namedLengths();

// Installs style, palette, font and style sheet on the application. Calling
// it again changes nothing.
void apply(QApplication& application);

// Sizes follow the teacher's system font. The theme's sizes are given for
// the usual default of desktop platforms (a 9 pt system font at 96 dpi,
// where body text is 14 px); a larger system font, or a higher font dpi,
// makes every size of the theme larger by the same factor. The factor is
// taken from the application's font before apply() first replaces it.
qreal fontScale();
// A length in pixels at the default font size, grown with fontScale():
// font sizes and the heights of rows that hold text.
int scaled(int pixels);

QPalette palette();
// The style sheet text from the resources.
QString styleSheet();

// Button variants: property "kind".
enum class ButtonKind { primary, outlined, ghost, destructive };
void setKind(QAbstractButton* button, ButtonKind kind);

// Text styles of labels: property "textStyle".
//   PageTitle  the title of a page (24 px, semibold)
//   Title      the title of a card or dialog (18 px, semibold)
//   Heading    a section heading inside a page or card (15 px, semibold)
//   Body       normal text (14 px)
//   Small      secondary lines, hints, error lines (12 px)
// (sizes at the default font size, see fontScale()).
//   Muted      descriptions and subtitles (muted colour)
//   SmallMuted small and muted: captions, meta data
enum class TextStyle { body, pageTitle, title, heading, small, muted, smallMuted };
void setTextStyle(QWidget* label, TextStyle style);

// Text in the destructive colour (errors): property "tone".
void setDestructive(QWidget* widget, bool destructive = true);

// The widest the lists of a class's tabs (students, subjects) grow, so that
// every tab has the same column on the left and a wide window does not pull
// a short name and its buttons far apart.
inline constexpr int kTabColumnMaxWidth = 960;

// A white surface with a border and 8 px corners: property "card".
void makeCard(QFrame* frame);

// Applies changed dynamic properties to the widget's look.
void repolish(QWidget* widget);

} // namespace kladdora::theme
