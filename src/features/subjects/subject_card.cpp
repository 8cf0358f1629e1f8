// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_card.h"

#include "features/subjects/icon_tip.h"
#include "features/subjects/subject_flows.h"
#include "features/subjects/track_row.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// A button of the card, given its parent before anything styles it, so it
// is styled once.
QPushButton* adopt(QWidget* parent, QPushButton* button, const char* name)
{
    // From here on the parent owns the button, so the card never deletes its controls itself.
    button->setParent(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Builds and connects the controls first, without the subject's name in them, and leaves all that
// depends on the subject to `setSubject` at the end. A new card and an updated one thus go through
// the same code. `first` and `last` are not stored; they only decide which arrows are enabled.
SubjectCard::SubjectCard(AppState& state, Router& router, std::int64_t classId, const SubjectWithTracks& subject,
    bool first, bool last, QWidget* parent)
    : QFrame(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , subject_(subject.subject)
{
    setObjectName(QStringLiteral("subjectCard"));
    theme::makeCard(this);
    const QColor iconColor = theme::color::text;

    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("subjectName"));
    theme::setTextStyle(name_, theme::TextStyle::heading);

    // The arrow follows the text: a right-to-left button draws its icon on
    // the right.
    open_ = adopt(this, makeButton(QStringLiteral("Öffnen"), theme::ButtonKind::outlined), "openSubjectButton");
    open_->setIcon(icons::withTextGapBefore(icons::arrowRight(iconColor)));
    open_->setIconSize(icons::buttonIconSize());
    open_->setLayoutDirection(Qt::RightToLeft);
    up_ = makeIconTip(this, icons::arrowUp, QStringLiteral("Nach oben"), "subjectUpButton");
    down_ = makeIconTip(this, icons::arrowDown, QStringLiteral("Nach unten"), "subjectDownButton");
    rename_ = makeIconTip(this, icons::pencil, QStringLiteral("Umbenennen"), "renameSubjectButton");
    delete_ = makeIconTip(this, icons::trash, QStringLiteral("Löschen"), "deleteSubjectButton");

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    // The stretch gives the name all spare width, which pushes the buttons to the right edge.
    header->addWidget(name_, 1);
    header->addSpacing(8);
    header->addWidget(open_);
    header->addSpacing(4);
    for (QPushButton* button : {up_, down_, rename_, delete_})
        header->addWidget(button);

    auto* caption = new QLabel(QStringLiteral("Bereiche"), this);
    caption->setObjectName(QStringLiteral("tracksCaption"));
    theme::setTextStyle(caption, theme::TextStyle::smallMuted);

    noTracks_ = new QLabel(
        QStringLiteral("Noch keine Bereiche. Lege z. B. „Schriftlich“ und „Mündlich“ an, um Prüfungen einzutragen."),
        this);
    noTracks_->setObjectName(QStringLiteral("noTracksText"));
    noTracks_->setTextFormat(Qt::PlainText);
    noTracks_->setWordWrap(true);
    theme::setTextStyle(noTracks_, theme::TextStyle::muted);

    addTrack_ = adopt(this,
        makeButton(QStringLiteral("Bereich hinzufügen"), theme::ButtonKind::ghost, icons::plus(iconColor)),
        "addTrackButton");

    auto* rowsLayout = new QVBoxLayout;
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(2);
    // Must come before the `setSubject` call below, whose `sync` inserts rows into this layout.
    // The index is 0 because the layout holds nothing but track rows.
    rows_.place(rowsLayout, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(caption);
    column->addWidget(noTracks_);
    column->addLayout(rowsLayout);
    // The alignment keeps the button at its own width; without it the column would stretch it
    // across the card.
    column->addWidget(addTrack_, 0, Qt::AlignLeft);

    // The handlers read `subject_` when clicked, not when connected, so after an update they act
    // on the current subject and name. With `this` as context the connections end with the card.
    connect(open_, &QPushButton::clicked, this, [this] { router_.go(Routes::subject(classId_, subject_.id)); });
    // A step of -1 moves the subject towards the start of the list, +1 towards its end.
    connect(up_, &QPushButton::clicked, this, [this] { moveSubject(this, state_, subject_.id, -1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSubject(this, state_, subject_.id, +1); });
    connect(rename_, &QPushButton::clicked, this, [this] { renameSubject(this, state_, subject_); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteSubject(this, state_, subject_); });
    connect(addTrack_, &QPushButton::clicked, this, [this] { addTrack(this, state_, subject_.id); });

    setSubject(subject, first, last);
}

bool SubjectCard::setSubject(const SubjectWithTracks& subject, bool first, bool last)
{
    // The click handlers use this copy, so it has to be replaced along with the visible name.
    subject_ = subject.subject;
    name_->setFullText(subject.subject.name);
    setAccessibleName(subject.subject.name);
    // A lone subject is both first and last, which disables both arrows.
    up_->setEnabled(!first);
    down_->setEnabled(!last);
    // The buttons say which subject they act on.
    const QString& name = subject.subject.name;
    open_->setAccessibleName(name + QStringLiteral(" öffnen"));
    // Replaces the general text given at construction, so that in a list of cards "Mathematik nach
    // oben" can be told from the same button of another subject.
    setIconButtonText(up_, name + QStringLiteral(" nach oben"));
    setIconButtonText(down_, name + QStringLiteral(" nach unten"));
    setIconButtonText(rename_, name + QStringLiteral(" umbenennen"));
    setIconButtonText(delete_, name + QStringLiteral(" löschen"));
    addTrack_->setAccessibleName(QStringLiteral("Bereich zu ") + name + QStringLiteral(" hinzufügen"));

    // Taken before `sync` because both callbacks need it to spot the last row. With three tracks,
    // index 0 is first and index 2 last; with one track, index 0 is both. Kept rows get their
    // flags again too, since a track added or removed next to them can change which one is at an
    // end.
    const qsizetype count = subject.tracks.size();
    const bool changed = rows_.sync(
        subject.tracks, [](const Track& track) { return track.id; },
        [&](const Track& track, int i) { return new TrackRow(state_, subject, track, i == 0, i == count - 1, this); },
        [&](TrackRow* row, const Track& track, int i) { row->setTrack(subject, track, i == 0, i == count - 1); });
    // Has to follow `sync`, since only then does `rows_` reflect the new tracks.
    noTracks_->setVisible(rows_.isEmpty());
    // After true, a list taken earlier from `focusOrder` is out of date and may point to rows that
    // `sync` has deleted.
    return changed;
}

QList<QWidget*> SubjectCard::focusOrder() const
{
    // Disabled arrows are listed as well, so the order stays valid when a move enables or disables
    // them; Qt passes over disabled widgets on Tab.
    QList<QWidget*> order {open_, up_, down_, rename_, delete_};
    for (TrackRow* row : rows_.widgets())
        order += row->focusOrder();
    order.append(addTrack_);
    return order;
}

} // namespace kladdora
