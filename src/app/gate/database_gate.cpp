// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/database_gate.h"

#include "app/gate/database_error_text.h"
#include "app/gate/replaced_data_offer.h"
#include "app/gate/unlock_screen.h"
#include "data/session/database_session.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/toast.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

DatabaseGate::DatabaseGate(DatabaseSession& session, QWidget* parent)
    : QWidget(parent)
    , session_(session)
{
    setObjectName(QStringLiteral("databaseGate"));
    area_ = new AsyncView;
    area_->setObjectName(QStringLiteral("gateView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area_);
    connect(&session_, &DatabaseSession::stateChanged, this, &DatabaseGate::follow);
    follow();
}

void DatabaseGate::setPageFactory(PageFactory factory)
{
    pageFactory_ = std::move(factory);
    if (view_ == View::page) {
        pageDatabase_.reset();
        follow();
    }
}

void DatabaseGate::follow()
{
    const auto& state = session_.state();
    if (state.isLoading()) {
        view_ = View::loading;
        area_->showLoading();
        return;
    }
    if (state.hasError()) {
        showContent(View::error, makeErrorScreen(databaseErrorText(state.errorObject())));
        return;
    }
    announceUndonePasswordChange();
    if (std::holds_alternative<DatabaseLocked>(state.value())) {
        // A fresh screen each time the data becomes locked, so its flags
        // start cleared; a repeated locked state keeps the screen.
        if (view_ != View::locked || !area_->content())
            showContent(View::locked, makeUnlockScreen());
        return;
    }
    const auto& database = std::get<DatabaseOpen>(state.value()).database;
    // Same database object (for example after a password change): the page
    // stays. A new one (after an unlock or a data replacement): a new page.
    const bool samePage = view_ == View::page && area_->content() && !pageDatabase_.expired()
        && !pageDatabase_.owner_before(database) && !database.owner_before(pageDatabase_);
    if (samePage)
        return;
    pageDatabase_ = database;
    showContent(View::page, makePage());
}

void DatabaseGate::showContent(View view, QWidget* widget)
{
    // The view replaces the previous widget later, not now: the state may
    // change while code of the old view is still running (a page that
    // starts a data replacement).
    view_ = view;
    area_->showData(widget);
}

void DatabaseGate::announceUndonePasswordChange()
{
    switch (session_.takeUndonePasswordChange()) {
    case DatabaseSession::UndonePasswordChange::none:
        return;
    case DatabaseSession::UndonePasswordChange::set:
        showToast(this,
            QStringLiteral("Das Passwort wurde nicht festgelegt: Der Vorgang wurde unterbrochen. Die Daten sind "
                           "weiterhin nicht verschlüsselt."),
            true);
        return;
    case DatabaseSession::UndonePasswordChange::changeOrRemove:
        showToast(this,
            QStringLiteral("Die Änderung des Passworts wurde unterbrochen und nicht übernommen. Es gilt weiterhin das "
                           "bisherige Passwort."),
            true);
        return;
    }
}

QWidget* DatabaseGate::makeUnlockScreen()
{
    DatabaseSession* session = &session_;
    auto* screen = new UnlockScreen([session](const QString& password) { return session->unlock(password); });
    screen->addBelowCard(new ReplacedDataOffer(session_));
    return screen;
}

QWidget* DatabaseGate::makeErrorScreen(const QString& text)
{
    // The error as every screen shows one, and below it the way back.
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("gateErrorScreen"));
    auto* label = new QLabel(text, screen);
    label->setObjectName(QStringLiteral("errorText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QVBoxLayout* column = addCentredColumn(screen, kErrorColumnWidth, 16);
    column->addWidget(label);
    column->addWidget(new ReplacedDataOffer(session_));
    return screen;
}

QWidget* DatabaseGate::makePage()
{
    QWidget* page = pageFactory_ ? pageFactory_() : nullptr;
    if (!page)
        page = new QWidget;
    return page;
}

} // namespace kladdora
