// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's line icons, drawn in code on a 24-unit grid and rendered sharp
// at any size and device pixel ratio (16 units in buttons, 48 on the start
// screen). `color` is the stroke colour in every mode (buttons show the
// disabled state through their background).

#include <QColor>
#include <QIcon>
#include <QSize>

namespace kladdora::icons {

// The icon `draw` makes in `color` (one of the functions below), made once
// for the whole application and shared: a shared icon draws its pixmap once
// per size, not once per button, which matters where a screen shows the same
// icon on a couple of hundred buttons.
QIcon shared(QIcon (*draw)(const QColor& color), const QColor& color);

// The icon with room on its right, for a button whose text follows the icon
// (the style itself leaves only a few pixels between them). Use with
// `buttonIconSize()`.
QIcon withTextGap(const QIcon& icon);
// The same for a button whose icon follows its text (a right-to-left button
// draws the icon on the right): the room is on the icon's left.
QIcon withTextGapBefore(const QIcon& icon);
QSize buttonIconSize();

// An open padlock: the shackle lifted off on the right.
QIcon unlock(const QColor& color);

// A panel with its left column and an arrow pointing into it: collapse.
QIcon sidebarCollapse(const QColor& color);
// The same panel with the arrow pointing out of it: expand.
QIcon sidebarExpand(const QColor& color);
QIcon plus(const QColor& color);
// A waste bin: deleted classes.
QIcon trash(const QColor& color);
// An arrow pointing left: back to where a page belongs.
QIcon arrowLeft(const QColor& color);
// An arrow pointing right: on to a page of its own.
QIcon arrowRight(const QColor& color);
// An arrow pointing up: move up in a list.
QIcon arrowUp(const QColor& color);
// An arrow pointing down: move down in a list.
QIcon arrowDown(const QColor& color);
// A cog wheel: settings.
QIcon settings(const QColor& color);
// A pencil: edit.
QIcon pencil(const QColor& color);
// A sheet of paper with lines of text: report.
QIcon report(const QColor& color);
// A printer with a sheet coming out: printing.
QIcon printer(const QColor& color);
// A calendar page with a plus: a new school year.
QIcon calendarPlus(const QColor& color);
// A clock with an arrow turning back: checkpoints.
QIcon history(const QColor& color);
// An arrow turning back anticlockwise: restoring an earlier state.
QIcon restore(const QColor& color);
// A triangle with an exclamation mark: something differs from what is expected.
QIcon alert(const QColor& color);
// An open book with a bookmark: the start screen's picture.
QIcon notebook(const QColor& color);
// A bookmark ribbon: keeping something for later use (a grading key as a
// preset).
QIcon bookmark(const QColor& color);
// A framed picture of a hill under the sun: choosing a photo.
QIcon image(const QColor& color);
// A die showing five: drawing something new by chance.
QIcon dice(const QColor& color);
// A clipboard with lines of text: bringing in a list.
QIcon clipboardList(const QColor& color);
// A closed padlock: a password.
QIcon lock(const QColor& color);
// An arrow up out of a tray: writing something out of the program.
QIcon upload(const QColor& color);
// An arrow down into a tray: saving a file, bringing something in.
QIcon download(const QColor& color);
// Two arrows chasing each other round: looking again.
QIcon refresh(const QColor& color);

} // namespace kladdora::icons
