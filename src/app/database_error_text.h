#pragma once

#include <QString>

namespace kladdora {

// What the user reads when the data could not be opened; `error` is the
// error's own (developer) message.
inline QString databaseErrorText(const QString& error)
{
    return QStringLiteral("Die Daten konnten nicht geöffnet werden: %1").arg(error);
}

} // namespace kladdora
