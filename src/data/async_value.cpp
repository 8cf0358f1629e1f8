// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/async_value.h"

#include <QException>

#include <stdexcept>

namespace kladdora {

// Rethrows the stored exception, because an exception_ptr cannot be inspected directly; null gives
// an empty text, and a non-standard exception a fixed one.
QString errorMessage(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kladdora
