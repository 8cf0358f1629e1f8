// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/async_view.h"

#include "ui/framework/error_text.h"
#include "ui/widgets/tab_chain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kProgressWidth = 160;
constexpr int kErrorTextWidth = 560;

// `child` in the middle of an otherwise empty area.
QWidget* centred(QWidget* child, const QString& objectName)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(child, 100);
    row->addStretch(1);

    auto* area = new QWidget;
    area->setObjectName(objectName);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return area;
}

} // namespace

AsyncView::AsyncView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asyncView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    showLoading();
}

void AsyncView::unwatch()
{
    QObject::disconnect(watch_);
}

void AsyncView::showLoading()
{
    if (state_ == State::loading && current_)
        return;
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("loadingBar"));
    bar->setRange(0, 0); // indeterminate
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Wird geladen"));
    bar->setFixedWidth(kProgressWidth);
    state_ = State::loading;
    errorText_.clear();
    replace(centred(bar, QStringLiteral("loadingView")));
}

void AsyncView::showError(std::exception_ptr error)
{
    showErrorText(kladdora::errorText(error));
}

void AsyncView::showErrorText(const QString& text)
{
    errorText_ = text;
    auto* label = new QLabel(errorText_);
    label->setObjectName(QStringLiteral("errorText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMaximumWidth(kErrorTextWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    state_ = State::error;
    replace(centred(label, QStringLiteral("errorView")));
}

void AsyncView::showData(QWidget* content)
{
    if (!content)
        content = new QWidget;
    state_ = State::data;
    errorText_.clear();
    content_ = content;
    replace(content);
}

QWidget* AsyncView::content() const
{
    return state_ == State::data ? content_.data() : nullptr;
}

QString AsyncView::errorText() const
{
    return state_ == State::error ? errorText_ : QString();
}

void AsyncView::replace(QWidget* widget)
{
    if (current_ == widget)
        return;
    if (current_) {
        // Later, not now: the old widget's own code may be on the stack (a
        // button inside it that started the change).
        QWidget* old = current_;
        layout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    current_ = widget;
    // A builder that made its widget here already saves the restyling a
    // change of parent costs.
    if (widget->parentWidget() != this)
        widget->setParent(this);
    layout_->addWidget(widget);
    widget->show();
    // Content arrives after the widgets around the view were made; Tab
    // reaches it where the view stands.
    placeTabChainAfter(this, widget);
}

} // namespace kladdora
