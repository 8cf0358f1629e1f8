// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/framework/undo_notice.h"

namespace kladdora {

// The notice's action holds the window weakly: once the window is gone, the undo would still run,
// but without a result notice.
Toast* offerUndo(QWidget* context, const QString& text, std::function<QFuture<void>()> undo)
{
    QPointer<QWidget> window(ToastHost::hostWindow(context));
    return showToastWithAction(context, text, QStringLiteral("Rückgängig"),
        [window, undo = std::move(undo)] { runGuarded(window, undo, QStringLiteral("Wiederhergestellt")); });
}

} // namespace kladdora
