// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/backup/replaced_data.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace kladdora {

class DatabaseSession;

// The way back from a screen the data cannot get past (locked with a
// password nobody knows, or not opening at all): the sets of data that an
// import or a restore put aside, each with its time and whether it is
// encrypted, and "Wiederherstellen". Bringing one back is checked and asked
// like on the settings screen (replaceDataChecked); the current data is put
// aside in turn. Hidden while there is no set with a database.
class ReplacedDataOffer : public QWidget {
    Q_OBJECT
public:
    explicit ReplacedDataOffer(DatabaseSession& session, QWidget* parent = nullptr);

private:
    void show(const QList<ReplacedDataSet>& sets);
    void setBusy(bool busy);

    DatabaseSession& session_;
    QVBoxLayout* rows_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
};

} // namespace kladdora
