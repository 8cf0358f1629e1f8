// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/backup/replaced_data.h"
#include "data/session/database_session.h"
#include "features/settings/settings_section.h"
#include "ui/shared/data_replacement.h"
#include "ui/widgets/busy_focus.h"

#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kladdora {

class AppState;
class Router;
struct BackupContents;

// "Datensicherung": writes all data with its pictures into one backup file,
// or replaces all data with a backup's after asking. Nothing replaced is
// lost: the data an import (or a restore) put aside is listed below the
// buttons with its time, size and whether it is encrypted, and
// "Wiederherstellen" brings it back, putting the current data aside in turn.
//
// Export, reading, checking, installing and restoring run off the UI thread
// while a busy bar shows. They are long operations of the session: while any
// of them (or a password change) runs, from this screen or another, the
// buttons are disabled. A set can also be deleted, after a destructive
// question.
class BackupSection : public SettingsSection {
    Q_OBJECT
public:
    BackupSection(AppState& state, Router& router, QWidget* parent = nullptr);

    // "Kladdora-2026-03-07.kladdora" for that day.
    static QString proposedFileName(const QDate& today);
    // The path with ".kladdora" appended unless it ends in exactly that.
    static QString withExtension(const QString& path);

    // The notices for a backup this program cannot take.
    static QString invalidBackupText();
    static QString damagedBackupText();
    static QString newerBackupText();

private:
    void exportData();
    void importData();
    void checkAndImport(const std::shared_ptr<BackupContents>& contents);
    void restore(const ReplacedDataSet& set);
    void deleteReplaced(const ReplacedDataSet& set);
    // Checks, asks and replaces (replaceDataChecked), going to the start
    // page before the data closes.
    void startReplacement(IncomingData incoming);
    void refreshReplaced();
    void showReplaced(const QList<ReplacedDataSet>& sets);
    // `activity` names what runs while busy, for those who cannot see the bar.
    void setBusy(bool busy, const QString& activity = {});
    void showAvailability();

    AppState& state_;
    Router& router_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    BusyFocus busyFocus_;
    QLabel* replacedCaption_ = nullptr;
    QWidget* replacedList_ = nullptr;
    QVBoxLayout* replacedRows_ = nullptr;
    bool busy_ = false;
};

} // namespace kladdora
