#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace kladdora {

// What the user reads when the data could not be opened; `error` is the
// error's own (developer) message.
inline QString databaseErrorText(const QString& error)
{
    return AppLocalizations::of().databaseError(error);
}

} // namespace kladdora
