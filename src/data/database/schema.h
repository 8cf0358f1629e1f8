// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/sqlite.h"

#include <QStringList>

namespace kladdora {

// The nine tables in creation order (parents before children).
const QStringList& tableNames();

// Brings the file on `connection` to the current schema (version 2):
// a new file receives the tables and the preset "Standard"; a version 1 file
// gains avatar seeds; a newer file is left unchanged. Foreign keys are
// switched on afterwards, and the stored version becomes 2.
void migrateSchema(Connection& connection);

} // namespace kladdora
