#pragma once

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
    QObject::connect(dialog, &QObject::destroyed, [settle, fallback] { settle(fallback); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return promise->future();
}

} // namespace kladdora
