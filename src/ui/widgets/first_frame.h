// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace kladdora {

// A list that opens with many rows makes only those of its first
// window-full at once and the others right after that frame is painted, so
// its screen appears within one frame and is complete long before the
// teacher can scroll. FirstFrameRest keeps the list's bookkeeping for it:
// how many rows the first frame needs, whether rows are still to come, and
// the one turn of the event loop, posted from a paint, that makes them.
class FirstFrameRest {
public:
    // How many rows, `pitch` pixels apart (a guess that errs small), fill
    // what `list` is about to show: the height of its parent, or of its
    // window while the parent has none yet, less the `above` pixels that
    // the list shows above its rows.
    static qsizetype rowsFor(const QWidget* list, int pitch, int above = 0)
    {
        int room = list->parentWidget() ? list->parentWidget()->height() : 0;
        if (room <= 0)
            room = list->window()->height();
        return std::max(room - above, 0) / pitch + 1;
    }

    bool pending() const { return pending_; }
    void setPending(bool pending) { pending_ = pending; }

    // Called from the list's paintEvent: while rows are pending, runs
    // `complete` in the next turn of the event loop, once, if the list is
    // still shown then; a list hidden meanwhile waits for its next frame.
    // (A timer started when the first rows were made would run before the
    // paint, which waits in the queue behind it.)
    void afterPaint(QWidget* list, std::function<void()> complete)
    {
        if (!pending_ || posted_)
            return;
        posted_ = true;
        QTimer::singleShot(0, list, [this, list, complete = std::move(complete)] {
            posted_ = false;
            if (pending_ && list->isVisible())
                complete();
        });
    }

private:
    bool pending_ = false;
    bool posted_ = false;
};

} // namespace kladdora
