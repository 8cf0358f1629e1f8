// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/incoming_password_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/framework/error_text.h"
#include "ui/framework/when_done.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

IncomingPasswordDialog::IncomingPasswordDialog(
    const QString& title, const QString& description, Check check, QWidget* parent)
    : AppDialog(title, parent)
    , check_(std::move(check))
{
    setObjectName(QStringLiteral("incomingPasswordDialog"));
    auto* text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("incomingPasswordDescription"));
    text->setWordWrap(true);
    // Shown literally: a description with characters such as "<" is not taken for rich text.
    text->setTextFormat(Qt::PlainText);
    theme::setTextStyle(text, theme::TextStyle::muted);
    contentLayout()->addWidget(text);

    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("incomingPasswordInput"));
    input_->setEchoMode(QLineEdit::Password);
    input_->setPlaceholderText(QStringLiteral("Passwort"));
    input_->setAccessibleName(QStringLiteral("Passwort"));
    connect(input_, &QLineEdit::returnPressed, this, &IncomingPasswordDialog::submit);
    contentLayout()->addWidget(input_);

    // The sentence is fixed, so later steps only show or hide this label.
    error_ = new QLabel(errorSentence(ErrorKind::wrongPassword), this);
    error_->setObjectName(QStringLiteral("incomingPasswordError"));
    theme::setTextStyle(error_, theme::TextStyle::small);
    theme::setDestructive(error_);
    error_->hide();
    contentLayout()->addWidget(error_);

    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("incomingPasswordBusy"));
    // An empty range makes the bar run without a position, as the check reports no progress.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setAccessibleName(QStringLiteral("Passwort wird geprüft"));
    busyBar_->hide();
    contentLayout()->addWidget(busyBar_);

    addButton(AppLocalizations::of().cancel(), theme::ButtonKind::outlined, &QDialog::reject)
        ->setObjectName(QStringLiteral("cancelButton"));
    confirm_ = addButton(
        QStringLiteral("Weiter"), theme::ButtonKind::primary, [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmIncomingPasswordButton"));
}

IncomingPasswordDialog::~IncomingPasswordDialog()
{
    // Overwritten, not only freed: the text held a password.
    password_.fill(QChar(0));
}

void IncomingPasswordDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    input_->setFocus(Qt::OtherFocusReason);
}

// Escape, the window's close button and "Abbrechen" all end up here through the virtual call, so
// this one test keeps the dialog open during a check.
void IncomingPasswordDialog::reject()
{
    // The check runs on a copy of the data; the dialog reports how it ends.
    if (busy_)
        return;
    AppDialog::reject();
}

// Locks the field and the button together with the flag that submit() and reject() test, then
// refits the height because the bar appears or goes.
void IncomingPasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    confirm_->setEnabled(!busy);
    input_->setEnabled(!busy);
    busyBar_->setVisible(busy);
    fitContent();
}

void IncomingPasswordDialog::fitContent()
{
    // Lines that come and go (the busy bar, the error) change the height;
    // the wrapped description keeps its lines.
    layout()->activate();
    // The width stays and only the height follows, since the wrapped text needs a height that
    // depends on the width.
    resize(width(), layout()->totalHeightForWidth(width()));
}

void IncomingPasswordDialog::submit()
{
    // Enter in the field and the button both lead here; a second call during a check is dropped,
    // so one check runs at a time.
    if (busy_)
        return;
    const QString typed = input_->text();
    // Hidden before setBusy(), whose refit then measures the dialog without the old error line.
    error_->hide();
    setBusy(true);
    // A failure of the check (not a wrong password) closes the dialog; the
    // caller reports it.
    auto* watcher = new QFutureWatcher<bool>(this);
    // The dialog is the context object, so the handler does not run once it is destroyed. `typed`
    // is captured so that the text kept at the end is exactly the one that was checked.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, typed] {
        // Deleted later, not at once: the watcher is still emitting the signal that runs this
        // handler.
        watcher->deleteLater();
        // Comes before the outcome is handled, because a disabled field could not take the focus
        // back after a wrong password.
        setBusy(false);
        bool opened = false;
        try {
            // result() rethrows an exception stored in the future; a wrong password arrives as
            // plain false instead.
            opened = watcher->future().result();
        } catch (...) {
            AppDialog::reject();
            return;
        }
        if (!opened) {
            error_->show();
            // setBusy(false) measured the dialog while the error was still hidden, so its line
            // needs a second fit.
            fitContent();
            input_->clear();
            input_->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Stored before accept(), so whoever reacts to the closing can already read password().
        password_ = typed;
        input_->clear();
        accept();
    });
    // Set after the connection, so that the end of a check that finishes at once is not missed.
    watcher->setFuture(check_(typed));
}

} // namespace kladdora
