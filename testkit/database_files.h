// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Database files as the program writes them, for tests and tools: created
// through openDatabaseFile (so the schema is current), optionally filled
// through the production services and encrypted, then closed again. The
// file's directory is created when missing. Each call waits with the event
// loop running.

#include "data/providers/services.h"

#include <QString>

#include <functional>

namespace kladdora::testkit {

// Writes into the open database before it is encrypted and closed.
using DatabaseFill = std::function<void(Services&)>;

// A plain database file.
void makePlainDatabase(const QString& file, const DatabaseFill& fill = {});

// A database file encrypted with `password` (the extension's default cipher).
void makeEncryptedDatabase(const QString& file, const QString& password, const DatabaseFill& fill = {});

} // namespace kladdora::testkit
