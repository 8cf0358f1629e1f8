// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace kladdora {

// Opens `dialog` window-modal (it deletes itself when closed) and returns a
// future that finishes with `resultOf(code)` when the dialog closes, or with
// `fallback` when the dialog is destroyed without closing (its window went
// away). Callers continue with `whenDone(context, …)` (ui/when_done.h).
template <typename R> QFuture<R> openModal(QDialog* dialog, std::function<R(int)> resultOf, R fallback)
{
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    auto settle = [promise](R value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(value));
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog,
        [settle, resultOf = std::move(resultOf)](int code) { settle(resultOf(code)); });
    // The callable holds only the promise, so the application is its context.
    QObject::connect(dialog, &QObject::destroyed, qApp, [settle, fallback] { settle(fallback); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return promise->future();
}

} // namespace kladdora
