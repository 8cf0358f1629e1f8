// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/unlock_screen.h"

#include "app/gate/database_error_text.h"
#include "data/errors.h"
#include "data/futures.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/centred_column.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kCardWidth = 360;

} // namespace

UnlockScreen::UnlockScreen(Unlock unlock, QWidget* parent)
    : QWidget(parent)
    , unlock_(std::move(unlock))
{
    setObjectName(QStringLiteral("unlockScreen"));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("unlockCard"));
    theme::makeCard(card);
    card->setFixedWidth(kCardWidth);

    auto* title = new QLabel(QStringLiteral("Kladdora ist gesperrt"), card);
    theme::setTextStyle(title, theme::TextStyle::title);

    auto* description = new QLabel(QStringLiteral("Die Daten sind mit einem Passwort verschlüsselt."), card);
    theme::setTextStyle(description, theme::TextStyle::muted);
    description->setWordWrap(true);

    field_ = new QLineEdit(card);
    field_->setObjectName(QStringLiteral("passwordField"));
    field_->setPlaceholderText(QStringLiteral("Passwort"));
    field_->setAccessibleName(QStringLiteral("Passwort"));
    field_->setEchoMode(QLineEdit::Password);
    // Keep the password out of input-method prediction and history.
    field_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(field_, &QLineEdit::returnPressed, this, &UnlockScreen::submit);

    errorLine_ = new QLabel(card);
    errorLine_->setObjectName(QStringLiteral("unlockError"));
    theme::setTextStyle(errorLine_, theme::TextStyle::small);
    theme::setDestructive(errorLine_);
    errorLine_->setWordWrap(true);
    errorLine_->setVisible(false);

    button_ = makeButton(
        QStringLiteral("Entsperren"), theme::ButtonKind::primary, icons::unlock(theme::color::primaryText));
    button_->setObjectName(QStringLiteral("unlockButton"));
    connect(button_, &QPushButton::clicked, this, &UnlockScreen::submit);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(title);
    cardLayout->addSpacing(6);
    cardLayout->addWidget(description);
    cardLayout->addSpacing(20);
    cardLayout->addWidget(field_);
    cardLayout->addSpacing(8);
    cardLayout->addWidget(errorLine_);
    cardLayout->addSpacing(8);
    cardLayout->addWidget(button_);

    // The card keeps its natural height and sits in the middle; what goes
    // below it takes the card's width.
    column_ = addCentredColumn(this, kCardWidth, 24);
    column_->addWidget(card);
}

void UnlockScreen::addBelowCard(QWidget* widget)
{
    column_->addWidget(widget);
}

void UnlockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        field_->setFocus(Qt::OtherFocusReason);
}

void UnlockScreen::submit()
{
    if (busy_)
        return;
    setBusy(true);

    QFuture<bool> outcome;
    try {
        outcome = unlock_(field_->text());
    } catch (...) {
        outcome = failedFuture<bool>(std::current_exception());
    }

    // The watcher belongs to this screen: when the gate replaces the screen
    // before the attempt ends (after a successful unlock), nothing runs.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        finish(watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(outcome);
}

void UnlockScreen::finish(QFuture<bool> outcome)
{
    bool opened = false;
    std::exception_ptr failure;
    try {
        outcome.waitForFinished(); // rethrows the error of the attempt
        if (outcome.resultCount() > 0)
            opened = outcome.result();
        else
            failure = std::make_exception_ptr(CancelledError());
    } catch (...) {
        failure = std::current_exception();
    }

    setBusy(false);
    if (!failure) {
        wrongPassword_ = !opened;
        failure_.clear();
        if (!opened) {
            // Never the password itself.
            qCWarning(lcErrors, "Unlocking failed: wrong password");
            field_->clear();
            field_->setFocus(Qt::OtherFocusReason);
        }
    } else {
        // Not a wrong password (for example the data could not be prepared
        // after the right one): say so in the error line and let the user
        // try again; the typed text stays.
        wrongPassword_ = false;
        failure_ = databaseErrorText(failure);
        field_->setFocus(Qt::OtherFocusReason);
    }
    updateErrorLine();
}

void UnlockScreen::setBusy(bool busy)
{
    busy_ = busy;
    button_->setEnabled(!busy);
}

void UnlockScreen::updateErrorLine()
{
    if (wrongPassword_)
        errorLine_->setText(errorSentence(ErrorKind::wrongPassword));
    else
        errorLine_->setText(failure_);
    errorLine_->setVisible(wrongPassword_ || !failure_.isEmpty());
}

} // namespace kladdora
