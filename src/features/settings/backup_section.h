#pragma once

#include "data/backup/replaced_data.h"
#include "data/session/database_session.h"
#include "features/settings/settings_section.h"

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
// Export, reading, installing and restoring run off the UI thread while a
// busy bar shows; the buttons are disabled meanwhile.
class BackupSection : public SettingsSection {
    Q_OBJECT
public:
    BackupSection(AppState& state, Router& router, QWidget* parent = nullptr);

    // "Kladdora-2026-03-07.kladdora" for that day.
    static QString proposedFileName(const QDate& today);
    // The path with ".kladdora" appended unless it ends in exactly that.
    static QString withExtension(const QString& path);

private:
    void exportData();
    void importData();
    void confirmImport(const std::shared_ptr<BackupContents>& contents);
    void restore(const ReplacedDataSet& set);
    // Goes to the start page and replaces the data files with `action`
    // while the data is closed.
    void replaceData(DatabaseSession::ReplaceAction action);
    void refreshReplaced();
    void showReplaced(const QList<ReplacedDataSet>& sets);
    void setBusy(bool busy);

    AppState& state_;
    Router& router_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QLabel* replacedCaption_ = nullptr;
    QWidget* replacedList_ = nullptr;
    QVBoxLayout* replacedRows_ = nullptr;
    bool busy_ = false;
};

} // namespace kladdora
