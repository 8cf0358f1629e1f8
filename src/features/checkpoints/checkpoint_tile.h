// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/checkpoints/checkpoint_info.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

namespace kladdora {

// One checkpoint as a card with one row:
//
//   ┌───────────────────────────────────────────────────────────────┐
//   │ 03.02.2025, 14:05                  [⟲ Wiederherstellen]  [🗑] │
//   │ Manuell · Vor den Zeugnissen                                  │
//   └───────────────────────────────────────────────────────────────┘
//
// The first line is the given title, or else the creation time; the second,
// small and muted, is the kind's German label followed by " · " and the
// checkpoint's label when it has one. A kind this program does not know is
// shown by its identifier. The delete button (icon only) is there only when
// the tile offers deleting.
//
// The tile only asks: the screen that shows it runs restore and delete, so
// that their notices and navigation do not depend on a tile that the very
// write may remove from its list.
class CheckpointTile : public QFrame {
    Q_OBJECT
public:
    CheckpointTile(
        const CheckpointInfo& info, const std::optional<QString>& title, bool offersDelete, QWidget* parent = nullptr);

    const CheckpointInfo& checkpoint() const { return info_; }
    // Shows another state of the checkpoint in place (the buttons, and
    // whatever focus they hold, stay).
    void setCheckpoint(const CheckpointInfo& info, const std::optional<QString>& title);

    // The second line: "Manuell", "Manuell · Vor den Zeugnissen".
    static QString kindLine(const CheckpointInfo& info);

signals:
    void restoreRequested(const kladdora::CheckpointInfo& info);
    void deleteRequested(const kladdora::CheckpointInfo& info);

private:
    CheckpointInfo info_;
    QLabel* title_ = nullptr;
    QLabel* kind_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace kladdora
