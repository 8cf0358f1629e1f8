// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/screen_scaffold.h"

#include "ui/theme/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/tab_chain.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kladdora {

namespace {

constexpr int kPagePaddingX = 32;
constexpr int kPagePaddingTop = 28;
constexpr int kPagePaddingBottom = 24;
constexpr int kHeaderGap = 24; // between the header and the body
// The title block keeps this much width (or less for a short title) before
// the actions start wrapping onto further rows.
constexpr int kTitleMinWidth = 280;

} // namespace

ScreenScaffold::ScreenScaffold(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenScaffold"));

    // Children are made with their parent, so each is styled once.
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    theme::setTextStyle(title_, theme::TextStyle::pageTitle);

    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setVisible(false);
    theme::setTextStyle(subtitle_, theme::TextStyle::muted);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(2);
    titleBlock->addWidget(title_);
    titleBlock->addWidget(subtitle_);
    titleBlock->addStretch(1);

    actionArea_ = new QWidget(this);
    actionArea_->setObjectName(QStringLiteral("pageActions"));
    actionLayout_ = new FlowLayout(actionArea_, Qt::AlignRight);
    QSizePolicy actionPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    actionPolicy.setHeightForWidth(true);
    actionArea_->setSizePolicy(actionPolicy);
    actionArea_->setVisible(false);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(16);
    header->addLayout(titleBlock, 1);
    header->addWidget(actionArea_, 0, Qt::AlignTop);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(kPagePaddingX, kPagePaddingTop, kPagePaddingX, kPagePaddingBottom);
    layout_->setSpacing(kHeaderGap);
    layout_->addLayout(header);
    // The body's slot takes the rest of the page, also while it is empty.
    bodySlot_ = new QVBoxLayout;
    bodySlot_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(bodySlot_, 1);
    updateTitleWidth();
}

void ScreenScaffold::setTitle(const QString& title)
{
    title_->setText(title);
    updateTitleWidth();
}

void ScreenScaffold::updateTitleWidth()
{
    // Without a minimum the word-wrapped title would give way to the
    // actions; with one, the actions wrap first.
    int natural = 0;
    for (QLabel* label : {title_, subtitle_}) {
        if (label->text().isEmpty())
            continue;
        label->ensurePolished();
        natural = std::max(natural, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    }
    title_->setMinimumWidth(std::min(natural, kTitleMinWidth));
}

void ScreenScaffold::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        updateTitleWidth();
}

QString ScreenScaffold::title() const
{
    return title_->text();
}

void ScreenScaffold::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    updateTitleWidth();
}

QString ScreenScaffold::subtitle() const
{
    return subtitle_->text();
}

void ScreenScaffold::addAction(QWidget* action)
{
    if (!action)
        return;
    actionLayout_->addWidget(action);
    actionArea_->setVisible(true);
    putActionsBeforeBody();
}

void ScreenScaffold::setActions(const QList<QWidget*>& actions)
{
    while (QLayoutItem* item = actionLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    actionArea_->setVisible(false);
    for (QWidget* action : actions)
        addAction(action);
}

QList<QWidget*> ScreenScaffold::actions() const
{
    QList<QWidget*> result;
    for (int i = 0; i < actionLayout_->count(); ++i) {
        if (QWidget* widget = actionLayout_->itemAt(i)->widget())
            result.append(widget);
    }
    return result;
}

void ScreenScaffold::setBody(QWidget* body)
{
    if (body_ == body)
        return;
    if (body_) {
        bodySlot_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    if (body)
        bodySlot_->addWidget(body);
    putActionsBeforeBody();
}

// Tab follows the page as it is read: the header's actions before the body,
// whichever of them was made first.
void ScreenScaffold::putActionsBeforeBody()
{
    if (!body_)
        return;
    QWidget* lastAction = nullptr;
    for (QWidget* w : tabChainOf(actionArea_)) {
        if (w->focusPolicy() != Qt::NoFocus)
            lastAction = w;
    }
    if (lastAction)
        placeTabChainAfter(lastAction, body_);
}

} // namespace kladdora
