// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/track_section.h"

#include "data/gradebook/gradebook.h"
#include "data/repositories/subject_repository.h"
#include "domain/number_text.h"
#include "features/subjects/exam_row.h"
#include "l10n/app_localizations.h"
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

// Builds one track's card and refreshes it in place from a Gradebook. The constructor creates the
// fixed widgets and nested layouts once, then calls setTrack, so first display and later updates
// fill in the track's texts and exam rows by the same path. trackId_ is the state they share:
// setTrack rewrites it, and the button's handler reads it when clicked. Clicks leave the card only
// as signals.
constexpr int kExamSpacing = 4;

// The track's share of its subject's total weight, by the rule the subjects
// tab uses.
double shareOf(const Gradebook& book, const Track& track)
{
    SubjectWithTracks subject;
    if (const Subject* found = book.subject(track.subjectId))
        subject.subject = *found;
    // Set even when the gradebook has no such subject: tracksOf then still receives the id the
    // track refers to, instead of that of a default-constructed subject.
    subject.subject.id = track.subjectId;
    subject.tracks = book.tracksOf(subject.subject);
    return subject.share(track);
}

} // namespace

TrackSection::TrackSection(const Gradebook& book, const Track& track, QWidget* parent)
    : QFrame(parent)
    , trackId_(track.id)
{
    setObjectName(QStringLiteral("trackSection"));
    theme::makeCard(this);

    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("trackName"));
    theme::setTextStyle(name_, theme::TextStyle::heading);
    share_ = new QLabel(this);
    share_->setObjectName(QStringLiteral("trackShare"));
    share_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(share_, theme::TextStyle::smallMuted);

    // makeButton gets no parent here, so the next line makes the card the button's owner.
    newExam_ = makeButton(QStringLiteral("Neue Prüfung"), theme::ButtonKind::outlined, icons::plus(theme::color::text));
    newExam_->setParent(this);
    newExam_->setObjectName(QStringLiteral("newExamButton"));
    // The id is read at click time, so after setTrack the signal carries the current track's id,
    // not the one from construction.
    connect(newExam_, &QPushButton::clicked, this, [this] { emit newExamRequested(trackId_); });

    noExams_ = new QLabel(QStringLiteral("Noch keine Prüfungen."), this);
    noExams_->setObjectName(QStringLiteral("noExamsText"));
    noExams_->setTextFormat(Qt::PlainText);
    theme::setTextStyle(noExams_, theme::TextStyle::muted);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(name_);
    titles->addWidget(share_);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    // Stretch 1 gives the titles all spare width; the button, with stretch 0, stays at the right
    // edge, aligned with the top.
    header->addLayout(titles, 1);
    header->addWidget(newExam_, 0, Qt::AlignTop);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kExamSpacing);
    rows_.place(rows, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(noExams_);
    column->addLayout(rows);

    // Has to come last: setTrack writes to the labels and the button and syncs rows_, which was
    // given its layout above.
    setTrack(book, track);
}

bool TrackSection::setTrack(const Gradebook& book, const Track& track)
{
    trackId_ = track.id;
    name_->setFullText(track.name);
    setAccessibleName(track.name);
    share_->setText(AppLocalizations::of().weightShare(formatWeight(track.weight), formatShare(shareOf(book, track))));
    // The button's visible text is the same on every card, so the accessible name adds the track
    // to tell them apart.
    newExam_->setAccessibleName(QStringLiteral("Neue Prüfung in ") + track.name);

    // sync takes three callbacks: the key of an exam, the creation of a row and the update of an
    // existing one. They capture book and track by reference, which is enough for use during this
    // call.
    const bool changed = rows_.sync(
        book.examsOf(track), [](const Exam& exam) { return exam.id; },
        [&](const Exam& exam, int) {
            auto* row = new ExamRow(book, exam, this);
            // Captures the row rather than the exam, and asks it for its id only when clicked. The
            // exam reference belongs to this sync and must not be kept.
            connect(row, &QPushButton::clicked, this, [this, row] { emit examOpened(row->examId()); });
            return row;
        },
        [&](ExamRow* row, const Exam& exam, int) { row->setExam(book, exam); });
    // Read after sync, so the placeholder follows the new set of rows.
    noExams_->setVisible(rows_.isEmpty());
    return changed;
}

QList<QWidget*> TrackSection::focusOrder() const
{
    QList<QWidget*> order {newExam_};
    for (ExamRow* row : rows_.widgets())
        order.append(row);
    return order;
}

} // namespace kladdora
