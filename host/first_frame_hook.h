#pragma once

// A measurement hook for the start-up benchmark (bench/startup.cpp), off by
// default: with KLADDORA_EXIT_AFTER_FIRST_FRAME set in the environment, the
// program prints "first frame" on standard output right after the first
// paint of its window and then quits as usual. Header-only, so the bare Qt
// program the benchmark compares with uses the very same code.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace kladdora {

class FirstFrameHook : public QObject {
public:
    using QObject::QObject;

    // Watches `window` when the environment asks for it.
    static void installIfAsked(QWidget* window)
    {
        if (qEnvironmentVariableIsSet("KLADDORA_EXIT_AFTER_FIRST_FRAME"))
            window->installEventFilter(new FirstFrameHook(window));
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
                [] {
                    std::fputs("first frame\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace kladdora
