// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check a database must pass before it may replace the current data (a
// backup's, or a set of replaced data brought back): opened by this program,
// it must be readable, whole and of a schema this program knows. The check
// works on a copy in a temporary directory, so the file looked at and the
// current data stay exactly as they are, whatever it finds.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kladdora {

// Checks the database file `file` (with its rollback journal, when one lies
// beside it). `encrypted`: whether the file is expected to be encrypted
// (the backup's manifest says so, or its first bytes do); an encrypted file
// is opened with `password`. Blocking; run it off the UI thread.
// Throws WrongPasswordException when the password does not open an encrypted
// file (also without a password), InvalidBackupException "newerVersion" for
// a schema above this program's, "invalid" for anything else: a file that is
// not a database, fails the quick integrity check, lacks the program's
// tables, or is encrypted while it should not be (or the other way round).
void checkIncomingDatabase(const QString& file, bool encrypted, const std::optional<QString>& password);

// The same for a database held in memory (a backup's "database.sqlite").
void checkIncomingDatabase(const QByteArray& bytes, bool encrypted, const std::optional<QString>& password);

// The same for a database that `write` puts into the new file it is given
// (a backup's "database.sqlite" unpacked from its archive file).
void checkIncomingDatabase(
    const std::function<void(const QString& copy)>& write, bool encrypted, const std::optional<QString>& password);

} // namespace kladdora
