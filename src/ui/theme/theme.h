#pragma once

// The program's calm light look: one style sheet (theme.qss, a Qt resource)
// on top of the Fusion style, plus a palette in the same zinc tones, so that
// widgets the style sheet does not cover still match.
//
// Widgets choose among the variants of the style sheet through dynamic
// properties; the helpers below set them and re-polish the widget so that a
// change after the widget was shown takes effect at once.

#include <QColor>

class QAbstractButton;
class QApplication;
class QFrame;
class QPalette;
class QWidget;

namespace kladdora::theme {

namespace color {
inline const QColor background {0xFF, 0xFF, 0xFF};
inline const QColor muted {0xF4, 0xF4, 0xF5};
inline const QColor border {0xE4, 0xE4, 0xE7};
inline const QColor mutedText {0x71, 0x71, 0x7A};
inline const QColor text {0x09, 0x09, 0x0B};
inline const QColor primary {0x18, 0x18, 0x1B};
inline const QColor primaryText {0xFA, 0xFA, 0xFA};
inline const QColor destructive {0xDC, 0x26, 0x26};
inline const QColor focusRing {0xA1, 0xA1, 0xAA};
} // namespace color

// Installs style, palette, font and style sheet on the application. Calling
// it again changes nothing.
void apply(QApplication& application);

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
//   Body       normal text
//   Small      secondary lines, hints, error lines (12 px)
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
