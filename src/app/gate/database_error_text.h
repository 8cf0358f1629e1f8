// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "l10n/app_localizations.h"
#include "ui/framework/error_text.h"

#include <QString>

#include <exception>

namespace kladdora {

// What the user reads when the data could not be opened: the German
// sentence for `error` in the gate's frame; the detail goes to the log.
inline QString databaseErrorText(std::exception_ptr error)
{
    return AppLocalizations::of().databaseError(errorText(error));
}

} // namespace kladdora
