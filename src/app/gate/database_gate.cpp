#include "app/gate/database_gate.h"

#include "app/gate/database_error_text.h"
#include "app/gate/unlock_screen.h"
#include "data/session/database_session.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kProgressWidth = 160;
constexpr int kErrorTextWidth = 640;

// `widget` centred in an otherwise empty view.
QWidget* centred(QWidget* widget, const QString& objectName)
{
    auto* view = new QWidget;
    view->setObjectName(objectName);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(widget, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

} // namespace

DatabaseGate::DatabaseGate(DatabaseSession& session, QWidget* parent)
    : QWidget(parent)
    , session_(session)
{
    setObjectName(QStringLiteral("databaseGate"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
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

UnlockScreen* DatabaseGate::unlockScreen() const
{
    return view_ == View::locked ? static_cast<UnlockScreen*>(current_.data()) : nullptr;
}

QWidget* DatabaseGate::page() const
{
    return view_ == View::page ? current_.data() : nullptr;
}

void DatabaseGate::follow()
{
    const auto& state = session_.state();
    if (state.isLoading()) {
        if (view_ != View::loading || !current_)
            showView(View::loading, makeLoadingView());
        return;
    }
    if (state.hasError()) {
        showView(View::error, makeErrorView(state.errorMessage()));
        return;
    }
    if (std::holds_alternative<DatabaseLocked>(state.value())) {
        // A fresh screen each time the data becomes locked, so its flags
        // start cleared; a repeated locked state keeps the screen.
        if (view_ != View::locked || !current_)
            showView(View::locked, makeUnlockScreen());
        return;
    }
    const auto& database = std::get<DatabaseOpen>(state.value()).database;
    // Same database object (for example after a password change): the page
    // stays. A new one (after an unlock or a data replacement): a new page.
    const bool samePage = view_ == View::page && current_ && !pageDatabase_.expired()
        && !pageDatabase_.owner_before(database) && !database.owner_before(pageDatabase_);
    if (samePage)
        return;
    pageDatabase_ = database;
    showView(View::page, makePage());
}

void DatabaseGate::showView(View view, QWidget* widget)
{
    if (current_) {
        // Deleted later, not now: the state may change while code of the old
        // view is still running (a page that starts a data replacement).
        QWidget* old = current_;
        layout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    view_ = view;
    current_ = widget;
    widget->setParent(this);
    layout_->addWidget(widget);
    widget->show();
}

QWidget* DatabaseGate::makeLoadingView()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("loadingBar"));
    bar->setRange(0, 0); // indeterminate
    bar->setTextVisible(false);
    bar->setFixedWidth(kProgressWidth);
    return centred(bar, QStringLiteral("loadingView"));
}

QWidget* DatabaseGate::makeErrorView(const QString& message)
{
    auto* label = new QLabel(databaseErrorText(message));
    label->setObjectName(QStringLiteral("errorText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMaximumWidth(kErrorTextWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Centred by stretches on both sides rather than by alignment, so that
    // the wrapped text gets the height of all its lines; the text takes the
    // space first, up to its maximum width.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(label, 100);
    row->addStretch(1);

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("errorView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return view;
}

QWidget* DatabaseGate::makeUnlockScreen()
{
    DatabaseSession* session = &session_;
    return new UnlockScreen([session](const QString& password) { return session->unlock(password); });
}

QWidget* DatabaseGate::makePage()
{
    QWidget* page = pageFactory_ ? pageFactory_() : nullptr;
    if (!page)
        page = new QWidget;
    return page;
}

} // namespace kladdora
