#include "features/exams/result_input.h"

#include "ui/theme/theme.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace kladdora {

namespace {

constexpr int kSuffixGap = 4;

} // namespace

ResultInput::ResultInput(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    suffix_ = new QLabel(this);
    suffix_->setObjectName(QStringLiteral("resultSuffix"));
    theme::setTextStyle(suffix_, theme::TextStyle::smallMuted);
    suffix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    suffix_->hide();
}

void ResultInput::setSuffix(const QString& suffix)
{
    if (suffix == suffix_->text() && suffix_->isHidden() == suffix.isEmpty())
        return;
    suffix_->setText(suffix);
    suffix_->setVisible(!suffix.isEmpty());
    suffix_->adjustSize();
    placeSuffix();
}

QString ResultInput::suffix() const
{
    return suffix_->isHidden() ? QString() : suffix_->text();
}

void ResultInput::setError(const QString& message)
{
    if (message == error_)
        return;
    error_ = message;
    setToolTip(message);
    setProperty("resultError", !message.isEmpty());
    theme::repolish(this);
}

QStringList ResultInput::splitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ResultInput::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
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

void ResultInput::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the context menu is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLeft();
}

void ResultInput::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's "Einfügen" pastes columns as Ctrl+V does.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &ResultInput::pasteClipboard);
    }
    menu->popup(event->globalPos());
}

void ResultInput::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeSuffix();
}

void ResultInput::pasteClipboard()
{
    if (isReadOnly())
        return;
    const QStringList lines = splitLines(QGuiApplication::clipboard()->text());
    if (lines.size() > 1)
        emit linesPasted(lines);
    else
        paste();
}

void ResultInput::placeSuffix()
{
    if (suffix_->isHidden()) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    const int width = suffix_->sizeHint().width();
    const int right = 10; // the input's own right padding
    suffix_->setGeometry(this->width() - right - width, (height() - suffix_->sizeHint().height()) / 2, width,
        suffix_->sizeHint().height());
    // The text centres in the room left of the suffix.
    setTextMargins(0, 0, width + kSuffixGap, 0);
}

} // namespace kladdora
