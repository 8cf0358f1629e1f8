#include "features/checkpoints/checkpoint_tile.h"

#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kDeleteButtonSide = 36;

} // namespace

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

    restore_ = new QPushButton(QStringLiteral("Wiederherstellen"));
    restore_->setObjectName(QStringLiteral("restoreButton"));
    theme::setKind(restore_, theme::ButtonKind::outlined);
    restore_->setIcon(icons::withTextGap(icons::restore(theme::color::text)));
    restore_->setIconSize(icons::buttonIconSize());
    restore_->setCursor(Qt::PointingHandCursor);
    connect(restore_, &QPushButton::clicked, this, [this] { emit restoreRequested(info_); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(8);
    row->addLayout(text, 1);
    row->addWidget(restore_, 0, Qt::AlignVCenter);

    if (offersDelete) {
        delete_ = new QPushButton;
        delete_->setObjectName(QStringLiteral("deleteButton"));
        theme::setKind(delete_, theme::ButtonKind::ghost);
        delete_->setIcon(icons::trash(theme::color::text));
        delete_->setIconSize(QSize(16, 16));
        delete_->setFixedSize(kDeleteButtonSide, kDeleteButtonSide);
        delete_->setStyleSheet(QStringLiteral("padding: 0px;"));
        delete_->setCursor(Qt::PointingHandCursor);
        delete_->setToolTip(QStringLiteral("Sicherungspunkt löschen"));
        delete_->setAccessibleName(QStringLiteral("Sicherungspunkt löschen"));
        connect(delete_, &QPushButton::clicked, this, [this] { emit deleteRequested(info_); });
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }

    setCheckpoint(info, title);
}

void CheckpointTile::setCheckpoint(const CheckpointInfo& info, const std::optional<QString>& title)
{
    info_ = info;
    title_->setText(title.value_or(formatDateTime(info.createdAt)));
    kind_->setText(kindLine(info));
    // Read out as one item: what the card shows.
    setAccessibleName(title_->text() + QStringLiteral(", ") + kind_->text());
    restore_->setAccessibleDescription(title_->text());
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
