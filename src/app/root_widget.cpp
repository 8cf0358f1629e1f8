// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/root_widget.h"

#include "app/german_language.h"
#include "data/providers/app_state.h"
#include "ui/shared/average_format.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Shown while the data is open until the application shell takes this place.
QWidget* makePlainPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("plainPage"));
    auto* label = new QLabel(RootWidget::title());
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

} // namespace

RootWidget::RootWidget(std::unique_ptr<AppState> state, QWidget* parent)
    : QWidget(parent)
    , state_(std::move(state))
{
    setObjectName(QStringLiteral("rootWidget"));
    setWindowTitle(title());
    // The data opens on its worker while this thread loads the language and
    // the theme and builds the gate. The outcome comes through the event
    // loop, so the gate is there to take it.
    state_->start();
    installLanguage();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::apply(*application);

    // Outermost first: the number of decimals for averages, then the gate,
    // then the page the gate lets through.
    scope_ = new AverageFormatScope(&state_->averageDecimals(), this);
    gate_ = new DatabaseGate(state_->session());
    gate_->setPageFactory(makePlainPage);
    scope_->setContent(gate_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope_);
}

RootWidget::~RootWidget()
{
    // The views go first: pages may still reach into the state while they
    // are torn down.
    delete scope_;
    scope_ = nullptr;
    gate_ = nullptr;
    state_.reset();
}

QString RootWidget::title()
{
    return QStringLiteral("Kladdora");
}

void RootWidget::setPageFactory(DatabaseGate::PageFactory factory)
{
    gate_->setPageFactory(std::move(factory));
}

void RootWidget::installLanguage()
{
    installGermanLanguage(this);
    setLocale(QLocale());
}

} // namespace kladdora
