// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/futures.h"

#include <QDialog>
#include <QFuture>

#include <functional>

namespace kladdora {

// Opens `dialog` window-modal (it deletes itself when closed) and returns a
// future that finishes with `resultOf(code)` when the dialog closes, or with
// `fallback` when the dialog is destroyed without closing (its window went
// away). Callers continue with `whenDone(context, …)` (ui/when_done.h).
template <typename R> QFuture<R> openModal(QDialog* dialog, std::function<R(int)> resultOf, R fallback)
{
    AnswerOnce<R> answer;
    QObject::connect(dialog, &QDialog::finished, dialog,
        [answer, resultOf = std::move(resultOf)](int code) { answer(resultOf(code)); });
    QObject::connect(dialog, &QObject::destroyed, dialog, [answer, fallback] { answer(fallback); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return answer.future();
}

} // namespace kladdora
