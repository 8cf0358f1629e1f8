// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/commit_field.h"

#include "ui/theme/theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kladdora {

namespace {

// The space between the end of the text and the suffix.
constexpr int kSuffixGap = 4;

} // namespace

CommitField::CommitField(const QString& value, const QString& suffix, QWidget* parent)
    : QLineEdit(value, parent)
    , value_(value)
    , suffix_(suffix)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateSuffixMargin();
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(Trigger::enter); });
    connect(this, &QLineEdit::textEdited, this, [this] { committed_.reset(); });
}

void CommitField::setValue(const QString& value)
{
    value_ = value;
    if (hasFocus() && isModified())
        return;
    // setText also clears the selection and the modified flag.
    setText(value);
    committed_.reset();
}

void CommitField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        commit(Trigger::focusOut);
}

void CommitField::commit(Trigger trigger)
{
    const QString typed = text();
    if (typed.trimmed() == value_)
        return;
    // Enter already handed this text over; leaving the field afterwards is
    // not a second request.
    if (trigger == Trigger::focusOut && committed_ == typed)
        return;
    committed_ = typed;
    // Last: a listener may rebuild whatever holds this field.
    emit committed(typed);
}

void CommitField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (suffix_.isEmpty())
        return;
    // The suffix sits in the right text margin, which keeps the text clear
    // of it; with right-aligned text it reads as the text's continuation.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int width = fontMetrics().horizontalAdvance(suffix_);
    const QRect area(contents.right() - width + 1, contents.top(), width, contents.height());
    QPainter painter(this);
    painter.setPen(isEnabled() ? theme::color::mutedText : theme::color::focusRing);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, suffix_);
}

void CommitField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateSuffixMargin();
}

void CommitField::updateSuffixMargin()
{
    const int margin = suffix_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(suffix_) + kSuffixGap;
    if (textMargins().right() != margin)
        setTextMargins(0, 0, margin, 0);
}

} // namespace kladdora
