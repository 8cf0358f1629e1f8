// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/result_input.h"

#include "domain/text_lines.h"
#include "ui/theme/theme.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace kladdora {

namespace {

// Turns the key, focus and clipboard events of a line edit into signals and paints a suffix into
// it. A key press reaches event() first, where Tab is taken out, and then keyPressEvent(), which
// passes on to QLineEdit whatever it does not handle. Ctrl+V and the context menu both end in
// pasteClipboard(). Measuring and painting the suffix share suffixFont(), so the reserved room
// fits the drawn text.
constexpr int kSuffixGap = 4;
// The input's own right padding, which the suffix keeps too.
constexpr int kSuffixPadding = 10;

} // namespace

ResultInput::ResultInput(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
}

void ResultInput::setSuffix(const QString& suffix)
{
    if (suffix == suffix_)
        return;
    suffix_ = suffix;
    // The text centres in the room left of the suffix.
    const int width = suffix.isEmpty() ? 0 : QFontMetrics(suffixFont()).horizontalAdvance(suffix) + kSuffixGap;
    // A suffix 30 px wide reserves 34 px including the gap; an empty one gives the whole width
    // back to the text.
    setTextMargins(0, 0, width, 0);
    update();
}

QString ResultInput::suffix() const
{
    return suffix_;
}

// The early return means errorChanged is emitted for real changes only, and the style is not
// worked out again for a repeated message.
void ResultInput::setError(const QString& message)
{
    if (message == error_)
        return;
    error_ = message;
    setToolTip(message);
    setProperty("resultError", !message.isEmpty());
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the new look
    // has to be asked for.
    theme::repolish(this);
    emit errorChanged(message);
}

QKeySequence ResultInput::absenceKey()
{
    return QKeySequence(Qt::ALT | Qt::Key_A);
}

bool ResultInput::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The absence key belongs to the row, whatever else the window binds.
        if (static_cast<QKeyEvent*>(event)->keyCombination() == absenceKey()[0]) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // triggering a shortcut; keyPressEvent() then emits the signal.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Caught before QWidget::event turns Tab into a move along the
        // window's focus chain.
        auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
            emit tabRequested(1);
            return true;
        }
        // Shift+Tab arrives as Key_Backtab, usually with Shift still set, so both forms count.
        // Other combinations such as Ctrl+Tab go on to QLineEdit.
        if (key->key() == Qt::Key_Backtab && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
            emit tabRequested(-1);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ResultInput::keyPressEvent(QKeyEvent* event)
{
    // Taken before QLineEdit sees it, which would put a copied column into this one input.
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        event->accept();
        return;
    }
    if (event->keyCombination() == absenceKey()[0]) {
        emit absenceToggleRequested();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrow keys can carry the keypad modifier on some platforms and keyboards. With Shift,
        // Ctrl or Alt they keep their usual handling.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit moveRequested(event->key() == Qt::Key_Up ? -1 : 1);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void ResultInput::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusEntered();
}

void ResultInput::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the context menu is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLeft();
}

// popup() returns at once, so the menu cannot be deleted here. The caller owns a standard context
// menu, hence the delete on close.
void ResultInput::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's "Einfügen" pastes columns as Ctrl+V does.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Without this the standard paste would run as well, and a single line would be inserted
        // twice.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &ResultInput::pasteClipboard);
    }
    menu->popup(event->globalPos());
}

void ResultInput::paintEvent(QPaintEvent* event)
{
    // The base class paints first, otherwise its background would cover the suffix.
    QLineEdit::paintEvent(event);
    if (suffix_.isEmpty())
        return;
    // Drawn rather than a label of its own: one widget less in every row.
    QPainter painter(this);
    painter.setFont(suffixFont());
    painter.setPen(isEnabled() ? theme::color::mutedText : theme::color::border);
    const QRect room = contentsRect().adjusted(0, 0, -kSuffixPadding, 0);
    painter.drawText(room, Qt::AlignRight | Qt::AlignVCenter, suffix_);
}

QFont ResultInput::suffixFont() const
{
    QFont small = font();
    small.setPixelSize(theme::scaled(12));
    return small;
}

void ResultInput::pasteClipboard()
{
    // linesPasted does not go through QLineEdit's own read-only check, so it is checked here for
    // both ways.
    if (isReadOnly())
        return;
    const QStringList lines = splitLines(QGuiApplication::clipboard()->text());
    if (lines.size() > 1)
        emit linesPasted(lines);
    else
        paste();
}

} // namespace kladdora
