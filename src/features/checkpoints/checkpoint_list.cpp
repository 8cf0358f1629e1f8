// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/checkpoint_list.h"

#include "features/checkpoints/checkpoint_tile.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kTileSpacing = 8;
// Cards wider than this would stretch a short line and its buttons far
// apart on a wide window.
constexpr int kMaxTileWidth = 760;

} // namespace

CheckpointList::CheckpointList(const QString& emptyText, TitleOf titleOf, bool offersDelete, QWidget* parent)
    : QWidget(parent)
    , titleOf_(std::move(titleOf))
    , offersDelete_(offersDelete)
{
    setObjectName(QStringLiteral("checkpointList"));

    empty_ = new QLabel(emptyText);
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    theme::setTextStyle(empty_, theme::TextStyle::muted);

    // The tiles fill a column of at most kMaxTileWidth on the left.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("checkpointColumn"));
    column->setMaximumWidth(kMaxTileWidth);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kTileSpacing);
    column_->addStretch(1);

    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    // Room for the scroll bar on the right and below the last card.
    row->setContentsMargins(0, 0, 12, 8);
    row->setSpacing(0);
    row->addWidget(column, 1);
    row->addStretch(0);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("checkpointScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(inner);
    // Not a tab stop of its own: Tab goes to the buttons, and the area
    // scrolls to show the one that has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(empty_, 0, Qt::AlignTop);
    layout->addWidget(scroll_, 1);
    empty_->setVisible(false);
}

void CheckpointList::setCheckpoints(const QList<CheckpointInfo>& checkpoints)
{
    QHash<std::int64_t, CheckpointTile*> kept;
    for (CheckpointTile* tile : std::as_const(tiles_))
        kept.insert(tile->checkpoint().id, tile);

    QList<CheckpointTile*> next;
    next.reserve(checkpoints.size());
    for (const CheckpointInfo& info : checkpoints) {
        if (CheckpointTile* tile = kept.take(info.id)) {
            if (!(tile->checkpoint() == info))
                tile->setCheckpoint(info, titleOf_ ? titleOf_(info) : std::nullopt);
            next.append(tile);
        } else {
            next.append(makeTile(info));
        }
    }
    // What is left has gone from the list.
    for (CheckpointTile* gone : std::as_const(kept)) {
        column_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    if (next != tiles_) {
        // Taking a widget out of the layout and putting it back moves it
        // without hiding it, so its focus stays.
        for (CheckpointTile* tile : std::as_const(next))
            column_->removeWidget(tile);
        for (qsizetype i = 0; i < next.size(); ++i)
            column_->insertWidget(int(i), next[i]);
        tiles_ = next;
        updateTabOrder();
    }

    empty_->setVisible(tiles_.isEmpty());
    scroll_->setVisible(!tiles_.isEmpty());
}

void CheckpointList::updateTabOrder()
{
    // New widgets join the focus chain at its end, so a tile made for a new
    // checkpoint at the top would be reached last. The chain is laid anew
    // from the scroll area, which sits before the tiles; setTabOrder takes
    // only widgets that accept the focus, hence the brief policy.
    scroll_->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = scroll_;
    for (CheckpointTile* tile : std::as_const(tiles_)) {
        for (QPushButton* button : tile->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
    scroll_->setFocusPolicy(Qt::NoFocus);
}

CheckpointTile* CheckpointList::makeTile(const CheckpointInfo& info)
{
    auto* tile = new CheckpointTile(info, titleOf_ ? titleOf_(info) : std::nullopt, offersDelete_);
    connect(tile, &CheckpointTile::restoreRequested, this, &CheckpointList::restoreRequested);
    connect(tile, &CheckpointTile::deleteRequested, this, &CheckpointList::deleteRequested);
    return tile;
}

} // namespace kladdora
