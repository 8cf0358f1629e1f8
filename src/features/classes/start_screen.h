// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kladdora {

class AppState;
class Router;

// What the page area shows at "/" when no class is open: a large icon, "Noch
// keine Klassen vorhanden." once the list of classes has loaded empty, the
// hint to choose or create a class, and the button for a new class.
class StartScreen : public QWidget {
    Q_OBJECT
public:
    StartScreen(AppState& state, Router& router, QWidget* parent = nullptr);

private:
    void followClasses();

    AppState& state_;
    QLabel* empty_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* newClass_ = nullptr;
};

} // namespace kladdora
