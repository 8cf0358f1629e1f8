/*
 * Shows how an operation ended as a toast over a context widget, and supplies the error that
 * stands for a cancelled one. Both reports stay silent once the widget is gone, and a failure is
 * unwrapped first so that the toast carries the original message.
 */
#include "ui/run_guarded.h"

#include "data/async_value.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/toast.h"

#include <QUnhandledException>

#include <stdexcept>

namespace kladdora::guarded_detail {

void reportSuccess(const QPointer<QWidget>& context, const QString& successMessage)
{
    if (context && !successMessage.isEmpty())
        showToast(context, successMessage);
}

namespace {

// QtConcurrent wraps exceptions that are no QException; the message is the
// wrapped one's.
std::exception_ptr unwrapped(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapper) {
        // A wrapper can be empty; then the wrapper itself is returned below.
        if (wrapper.exception())
            return wrapper.exception();
    } catch (...) {
    }
    return error;
}

} // namespace

void reportFailure(const QPointer<QWidget>& context, std::exception_ptr error)
{
    if (context)
        showToast(context, AppLocalizations::of().errorMessage(errorMessage(unwrapped(error))), true);
}

std::exception_ptr cancelledError()
{
    return std::make_exception_ptr(std::runtime_error("The operation was cancelled"));
}

} // namespace kladdora::guarded_detail
