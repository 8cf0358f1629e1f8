// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/track_row.h"

#include "domain/number_text.h"
#include "features/subjects/icon_tip.h"
#include "features/subjects/subject_flows.h"
#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kladdora {

namespace {

// Shows one track with its weight and share, and starts the move, edit and delete flows from its
// four buttons. The constructor creates the widgets without track data and leaves the filling to
// setTrack, so a new row and an updated one take the same path. The row keeps its own copy of the
// track, which the buttons act on.
constexpr int kIndent = 12;

} // namespace

TrackRow::TrackRow(
    AppState& state, const SubjectWithTracks& subject, const Track& track, bool first, bool last, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , track_(track)
{
    setObjectName(QStringLiteral("trackRow"));

    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("trackName"));
    // As wide as its text, cut only when the row is too narrow; the share
    // follows right after it.
    name_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    share_ = new QLabel(this);
    share_->setObjectName(QStringLiteral("trackShare"));
    share_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(share_, theme::TextStyle::smallMuted);

    up_ = makeIconTip(this, icons::arrowUp, QStringLiteral("Nach oben"), "trackUpButton");
    down_ = makeIconTip(this, icons::arrowDown, QStringLiteral("Nach unten"), "trackDownButton");
    edit_ = makeIconTip(this, icons::pencil, QStringLiteral("Bearbeiten"), "editTrackButton");
    delete_ = makeIconTip(this, icons::trash, QStringLiteral("Löschen"), "deleteTrackButton");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kIndent, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(name_, 0);
    row->addSpacing(8);
    row->addWidget(share_, 0);
    row->addStretch(1);
    // Keeps a gap before the buttons even when a long name leaves the stretch no width.
    row->addSpacing(8);
    for (QPushButton* button : {up_, down_, edit_, delete_})
        row->addWidget(button);

    // The handlers read track_ at the moment of the click, so they follow setTrack without being
    // connected again.
    connect(up_, &QPushButton::clicked, this, [this] { moveTrack(this, state_, track_.id, -1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveTrack(this, state_, track_.id, +1); });
    connect(edit_, &QPushButton::clicked, this, [this] { editTrack(this, state_, track_); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteTrack(this, state_, track_); });

    // Has to come last: setTrack uses the labels and all four buttons.
    setTrack(subject, track, first, last);
}

void TrackRow::setTrack(const SubjectWithTracks& subject, const Track& track, bool first, bool last)
{
    track_ = track;
    name_->setFullText(track.name);
    // The share depends on the sibling tracks too: weight 2 beside a track of weight 1 gives 2 /
    // 3, shown as 67 %. A changed sibling therefore means updating this row as well.
    share_->setText(AppLocalizations::of().weightShare(formatWeight(track.weight), formatShare(subject.share(track))));
    // A subject's only track is both first and last, so both arrows are disabled.
    up_->setEnabled(!first);
    down_->setEnabled(!last);
    // The buttons say which track they act on; tracks of different
    // subjects often share a name.
    const QString which = track.name + QStringLiteral(" in ") + subject.subject.name;
    setIconButtonText(up_, which + QStringLiteral(" nach oben"));
    setIconButtonText(down_, which + QStringLiteral(" nach unten"));
    setIconButtonText(edit_, which + QStringLiteral(" bearbeiten"));
    setIconButtonText(delete_, which + QStringLiteral(" löschen"));
}

QList<QWidget*> TrackRow::focusOrder() const
{
    // Left to right as laid out. Disabled arrows are listed too: Qt skips them on Tab, and they
    // have their place once enabled.
    return {up_, down_, edit_, delete_};
}

} // namespace kladdora
