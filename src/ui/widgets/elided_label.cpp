// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/elided_label.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QResizeEvent>

#include <cmath>

namespace kladdora {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == fullText_ && !QLabel::text().isNull())
        return;
    fullText_ = text;
    fullWidth_.reset();
    setAccessibleName(text);
    updateShown();
}

bool ElidedLabel::isElided() const
{
    return QLabel::text() != fullText_;
}

QSize ElidedLabel::sizeHint() const
{
    // Measured in the font the style sheet gives.
    ensurePolished();
    const QMargins m = contentsMargins();
    // Rounded up: a width rounded down would cut the text at its own size.
    if (!fullWidth_)
        fullWidth_ = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText_)));
    return {*fullWidth_ + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fullWidth_.reset();
    QLabel::changeEvent(event);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShown();
}

void ElidedLabel::updateShown()
{
    // A label no layout has sized yet is cut once it gets its width (its
    // resize event); cutting it at the default width first would be wasted.
    if (!testAttribute(Qt::WA_Resized)) {
        setText(fullText_);
        setToolTip({});
        return;
    }
    const int available = contentsRect().width();
    const QString shown = fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(available, 0));
    setText(shown);
    setToolTip(shown == fullText_ ? QString() : fullText_);
}

} // namespace kladdora
