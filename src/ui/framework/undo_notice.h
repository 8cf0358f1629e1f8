// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deletions that can be taken back from their notice. The deletion runs as a
// guarded write (runGuarded: a failure shows the error notice); once it has
// succeeded, a notice on the program's main window names what went and
// offers "Rückgängig" for a few seconds. Pressing it runs the restore as a
// guarded write with the main window as its context, because the screen that
// deleted may be gone by then; it ends with "Wiederhergestellt" or the error
// notice. What the deletion answered lives only in the notice and is
// released with it, so nothing can be restored once the notice is gone.
//
//   auto deleted = deleteWithUndo(this, l10n.examDeleted(name),
//       [repo, id] { return repo->remove(id); },
//       [repo](const RemovedRows& rows) { return repo->restoreRemoved(rows); });
//   whenDone(router, deleted, [router](const auto& done) { if (done) router->go(Routes::start()); });

#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/widgets/toast.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

namespace kladdora {

// The notice `text` with "Rückgängig" on the main window above `context`;
// pressing it runs `undo` as described above.
Toast* offerUndo(QWidget* context, const QString& text, std::function<QFuture<void>()> undo);

// Runs `remove()` (a QFuture<T>) through runGuarded with `context` and, when
// it succeeded, offers `restore(const T&)` (a QFuture<void>) from the notice
// `text`. Answers runGuarded's future: the removed value, or none on failure.
template <typename Remove, typename Restore>
auto deleteWithUndo(QWidget* context, const QString& text, Remove remove, Restore restore)
{
    QPointer<QWidget> window(ToastHost::hostWindow(context));
    auto deleted = runGuarded(context, std::move(remove));
    if (window) {
        using Removed = std::decay_t<decltype(deleted.result())>;
        whenDone(window.data(), deleted, [window, text, restore = std::move(restore)](const Removed& removed) {
            if (removed && window)
                offerUndo(window, text, [restore, rows = *removed] { return restore(rows); });
        });
    }
    return deleted;
}

} // namespace kladdora
