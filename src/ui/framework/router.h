// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/framework/routes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace kladdora {

// The current location of the program. Navigation always goes to a location
// and replaces the current one; what is shown follows from the location
// alone. Starts at "/".
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(QObject* parent = nullptr);

    const QString& location() const { return location_; }
    RouteMatch match() const { return RouteMatch::of(location_); }

    // Goes to `location`; nothing happens when it is the current one.
    void go(const QString& location);

signals:
    void locationChanged(const QString& location);

private:
    QString location_;
};

// Implemented by screens that follow their route's parameters: going from one
// location to another of the same pattern keeps the screen and hands it the new
// route instead of building a new screen.
class RoutedScreen {
public:
    virtual ~RoutedScreen() = default;
    virtual void setRoute(const RouteMatch& route) = 0;
};

// The screen area of the shell. It keeps one screen per route pattern: a new
// location of the same pattern reuses the screen (see RoutedScreen), another
// pattern replaces it. A child route of a class ("/classes/5/exams/3") lies
// over the class screen, which stays alive underneath and is shown again
// when the location goes back to the class.
class RouterView : public QWidget {
    Q_OBJECT
public:
    // Builds the screen for a route whose parameters are all decimal integers.
    using ScreenBuilder = std::function<QWidget*(const RouteMatch& route)>;

    RouterView(Router& router, ScreenBuilder builder, QWidget* parent = nullptr);

    // The class screen (or the single screen of a route without a class child).
    QWidget* baseScreen() const { return base_.screen; }
    // The child route's screen lying over the class screen, else null.
    QWidget* childScreen() const { return child_.screen; }
    // What is seen: the child screen if there is one, else the base screen.
    QWidget* currentScreen() const;

    // The screen shown for a location that matches no route, or whose
    // parameters are not decimal integers.
    static QWidget* makeNotFoundScreen(const QString& location);

private:
    struct Slot {
        QPointer<QWidget> screen;
        RoutePattern pattern = RoutePattern::unknown;
    };

    void follow();
    // Shows `route` in `slot`: hands it to the screen of the same pattern, or
    // replaces the screen.
    void place(Slot& slot, const RouteMatch& route);
    void drop(Slot& slot);

    Router& router_;
    ScreenBuilder builder_;
    QStackedLayout* stack_ = nullptr;
    Slot base_;
    Slot child_;
};

} // namespace kladdora
