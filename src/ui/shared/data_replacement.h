// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/backup/replaced_data.h"
#include "data/session/database_session.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kladdora {

// What is about to replace the whole data, and the words the teacher reads.
struct IncomingData {
    // Whether the incoming database is encrypted: its password is asked for
    // before anything else.
    bool encrypted = false;
    // Checks the incoming database on a copy (checkIncomingDatabase), with the
    // password when encrypted; blocking, run off the UI thread.
    std::function<void(const std::optional<QString>& password)> check;
    // Puts it in place while the data is closed.
    DatabaseSession::ReplaceAction install;

    QString passwordTitle; // of the password dialog
    QString passwordDescription; // below it
    QString confirmTitle; // of the question before the replacement
    QString confirmDescription;
    QString confirmLabel;
    QString invalidText; // the notice for damaged or foreign data
    QString newerText; // the notice for data of a newer program
};

// The one way a screen replaces the whole data (importing a backup, bringing
// back replaced data), in named steps:
//
//   1. take the session's long-operation turn (else a notice, and nothing);
//   2. an encrypted database: ask for its password (IncomingPasswordDialog),
//      each try checked on a copy; a plain one: check it on a copy;
//   3. a refusal shows its notice (`invalidText`, `newerText`, or the error)
//      and nothing has changed; else ask `confirmTitle` (destructive);
//   4. `beforeReplace()` (leave the screen), then the session replaces the
//      data and opens it, an encrypted one with the password from step 2.
//
// `setBusy` follows the checking and replacing (for a busy bar); `context`
// carries the dialogs and notices, the replacement's failure is shown over
// its window. The flow lives as a child of `context` until it ends.
void replaceDataChecked(QWidget* context, DatabaseSession& session, IncomingData incoming,
    std::function<void()> beforeReplace, std::function<void(bool busy)> setBusy = {});

// Bringing back a set of replaced data: checked like an import, with the
// set's password when it is encrypted; the words name the set's time.
IncomingData incomingFromReplacedSet(const ReplacedDataSet& set);

// The notice when another long operation holds the session's turn.
QString longOperationRunningText();

} // namespace kladdora
