// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/framework/run_guarded.h"

#include "data/errors.h"
#include "ui/framework/error_text.h"
#include "ui/widgets/toast.h"

namespace kladdora::guarded_detail {

void reportSuccess(const QPointer<QWidget>& context, const QString& successMessage)
{
    if (context && !successMessage.isEmpty())
        showToast(context, successMessage);
}

void reportFailure(const QPointer<QWidget>& context, std::exception_ptr error)
{
    // Logged also when nobody is left to read the notice.
    const QString text = errorText(error);
    if (context)
        showToast(context, text, true);
}

std::exception_ptr cancelledError()
{
    return std::make_exception_ptr(CancelledError());
}

} // namespace kladdora::guarded_detail
