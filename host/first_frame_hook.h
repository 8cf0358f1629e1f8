// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A measurement hook for the start-up benchmark (bench/startup.cpp), off by
// default: with KLADDORA_EXIT_AFTER_FIRST_FRAME set in the environment, the
// program prints "first frame" on standard output right after the first
// paint of its window and then quits as usual. With KLADDORA_PRINT_FIRST_FRAME
// it prints the line and goes on running, so that a test of several
// processes knows when the program has opened its data and settled.
// Header-only, so the bare Qt program the benchmark compares with uses the
// very same code.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace kladdora {

class FirstFrameHook : public QObject {
public:
    // Watches `window` when the environment asks for it.
    static void installIfAsked(QWidget* window)
    {
        const bool exit = qEnvironmentVariableIsSet("KLADDORA_EXIT_AFTER_FIRST_FRAME");
        if (exit || qEnvironmentVariableIsSet("KLADDORA_PRINT_FIRST_FRAME"))
            window->installEventFilter(new FirstFrameHook(exit, window));
    }

    FirstFrameHook(bool exit, QObject* parent)
        : QObject(parent)
        , exit_(exit)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The window paints its children and flushes the frame before
            // the event loop takes the next queued call.
            QMetaObject::invokeMethod(
                this,
                [exit = exit_] {
                    std::fputs("first frame\n", stdout);
                    std::fflush(stdout);
                    if (exit)
                        QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool exit_ = true;
    bool seen_ = false;
};

} // namespace kladdora
