// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/checkpoint_tile.h"

#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

// Creates the card's widgets once and leaves their texts to setCheckpoint, which runs last here
// and again for each later update, so both take the same path. The click handlers read info_ when
// the click happens, so after an update they emit the checkpoint now shown, not the one the tile
// was built with. Whether there is a delete button is settled here and does not change afterwards.
CheckpointTile::CheckpointTile(
    const CheckpointInfo& info, const std::optional<QString>& title, bool offersDelete, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("checkpointTile"));
    theme::makeCard(this);

    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("checkpointTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);

    kind_ = new QLabel;
    kind_->setObjectName(QStringLiteral("checkpointKind"));
    kind_->setTextFormat(Qt::PlainText);
    kind_->setWordWrap(true);
    theme::setTextStyle(kind_, theme::TextStyle::smallMuted);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(title_);
    text->addWidget(kind_);

    restore_ = makeButton(
        QStringLiteral("Wiederherstellen"), theme::ButtonKind::outlined, icons::restore(theme::color::text));
    restore_->setObjectName(QStringLiteral("restoreButton"));
    connect(restore_, &QPushButton::clicked, this, [this] { emit restoreRequested(info_); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(8);
    // Stretch 1 hands the spare width to the texts, which keeps the buttons at the right edge.
    row->addLayout(text, 1);
    row->addWidget(restore_, 0, Qt::AlignVCenter);

    if (offersDelete) {
        delete_ = makeIconButton(icons::trash(theme::color::text), QStringLiteral("Sicherungspunkt löschen"));
        delete_->setObjectName(QStringLiteral("deleteButton"));
        connect(delete_, &QPushButton::clicked, this, [this] { emit deleteRequested(info_); });
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }

    // Comes after the delete button is made, because setCheckpoint labels that button only if it
    // already exists.
    setCheckpoint(info, title);
}

void CheckpointTile::setCheckpoint(const CheckpointInfo& info, const std::optional<QString>& title)
{
    info_ = info;
    // A title that is present but empty is shown as it is; only a missing one falls back to the
    // creation time.
    title_->setText(title.value_or(formatDateTime(info.createdAt)));
    kind_->setText(kindLine(info));
    // Read out as one item: what the card shows.
    setAccessibleName(title_->text() + QStringLiteral(", ") + kind_->text());
    // The title is part of the name so that a screen reader can tell the equal buttons of several
    // tiles apart.
    restore_->setAccessibleName(title_->text() + QStringLiteral(" wiederherstellen"));
    if (delete_)
        setIconButtonText(delete_, QStringLiteral("Sicherungspunkt ") + title_->text() + QStringLiteral(" löschen"));
}

QString CheckpointTile::kindLine(const CheckpointInfo& info)
{
    QString line = AppLocalizations::of().checkpointKind(info.kindName);
    // An empty label is no label: nothing follows the kind.
    if (info.label && !info.label->isEmpty())
        line += QStringLiteral(" · ") + *info.label;
    return line;
}

} // namespace kladdora
