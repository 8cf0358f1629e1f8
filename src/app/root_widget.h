// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/gate/database_gate.h"

#include <QWidget>

#include <memory>

namespace kladdora {

class AppState;
class AverageFormatScope;

// The root of the program's window. It fixes language and look, owns the
// application state and wraps the page in the average-format scope and the
// database gate:
//
//   RootWidget ─ AverageFormatScope ─ DatabaseGate ─ page
//
// Creating it starts the database session.
class RootWidget : public QWidget {
    Q_OBJECT
public:
    explicit RootWidget(std::unique_ptr<AppState> state, QWidget* parent = nullptr);
    ~RootWidget() override;

    // The window title.
    static QString title();

    AppState& state() const { return *state_; }

    // What the gate shows while the data is open; by default a plain page.
    void setPageFactory(DatabaseGate::PageFactory factory);

private:
    void installLanguage();

    std::unique_ptr<AppState> state_;
    AverageFormatScope* scope_ = nullptr;
    DatabaseGate* gate_ = nullptr;
};

} // namespace kladdora
