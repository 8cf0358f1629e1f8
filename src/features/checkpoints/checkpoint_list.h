// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/checkpoints/checkpoint_info.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kladdora {

class CheckpointTile;

// A scrolling column of checkpoint tiles, 8 px apart, or a short text when
// there are none. It is fed every new value of its list and keeps what it
// can: tiles are matched by checkpoint id, so a tile whose checkpoint stays
// is updated in place (keeping its focus), only the tiles of new
// checkpoints are made and those of vanished ones removed, and the scroll
// position survives every update. Tab goes through the tiles' buttons from
// top to bottom, also after new tiles were put above the others.
class CheckpointList : public QWidget {
    Q_OBJECT
public:
    // The title of a tile; none shows the creation time.
    using TitleOf = std::function<std::optional<QString>(const CheckpointInfo&)>;

    CheckpointList(const QString& emptyText, TitleOf titleOf, bool offersDelete, QWidget* parent = nullptr);

    // Shows `checkpoints` in this order.
    void setCheckpoints(const QList<CheckpointInfo>& checkpoints);

signals:
    void restoreRequested(const kladdora::CheckpointInfo& info);
    void deleteRequested(const kladdora::CheckpointInfo& info);

private:
    CheckpointTile* makeTile(const CheckpointInfo& info);
    void updateTabOrder();

    TitleOf titleOf_;
    bool offersDelete_;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<CheckpointTile*> tiles_; // in the order shown
};

} // namespace kladdora
