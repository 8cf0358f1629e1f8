// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_subject_card.h"

#include "data/gradebook/gradebook.h"
#include "domain/date_format.h"
#include "domain/number_text.h"
#include "features/students/term_grade_row.h"
#include "l10n/app_localizations.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/shared/average_format.h"
#include "ui/theme/theme.h"
#include "ui/widgets/tab_chain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kTrackNameWidth = 140;
constexpr int kAverageWidth = 70;
constexpr int kTermColumnWidth = 300;

} // namespace

TrackGradesLine::TrackGradesLine(Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trackGradesLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("trackName"));
    name_->setFixedWidth(theme::scaled(kTrackNameWidth));
    theme::setTextStyle(name_, theme::TextStyle::smallMuted);
    badges_ = new GradeBadges(this);
    none_ = new QLabel(QStringLiteral("Noch keine Noten."), this);
    none_->setObjectName(QStringLiteral("noGrades"));
    theme::setTextStyle(none_, theme::TextStyle::smallMuted);
    average_ = new QLabel(this);
    average_->setObjectName(QStringLiteral("trackAverage"));
    average_->setFixedWidth(theme::scaled(kAverageWidth));
    average_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme::setTextStyle(average_, theme::TextStyle::smallMuted);
    // The texts centre on the first line of badges.
    for (QLabel* label : {name_, none_, average_}) {
        label->setMinimumHeight(theme::scaled(GradeBadges::kBadgeHeight));
        const Qt::Alignment horizontal = label == average_ ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignVCenter);
    }
    layout->addWidget(name_, 0, Qt::AlignTop);
    layout->addWidget(badges_, 1);
    layout->addWidget(none_, 1, Qt::AlignTop);
    layout->addWidget(average_, 0, Qt::AlignTop);
    connect(badges_, &GradeBadges::opened, this,
        [&router, classId](std::int64_t examId) { router.go(Routes::exam(classId, examId)); });
}

void TrackGradesLine::present(const Gradebook& book, const Student& student, const Track& track)
{
    trackId_ = track.id;
    name_->setText(track.name + QStringLiteral(" (") + formatWeight(track.weight) + QStringLiteral(")"));
    QList<GradeBadges::Badge> badges;
    for (const Exam& exam : book.examsOf(track)) {
        const GradeEntry* entry = book.entry(exam, student);
        if (!entry)
            continue;
        std::optional<Grade> grade;
        try {
            grade = Gradebook::gradeOf(entry);
        } catch (const std::invalid_argument&) {
        }
        badges.append({exam.id, grade ? grade->text() : QStringLiteral("abw."),
            exam.name + QStringLiteral(" · ") + formatDate(exam.date.date())});
    }
    badges_->setBadges(badges);
    badges_->setVisible(!badges.isEmpty());
    none_->setVisible(badges.isEmpty());
    average_->setText(AppLocalizations::of().trackAverage(formatAverage(this, book.trackAverage(student, track))));
}

StudentSubjectCard::StudentSubjectCard(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QFrame(parent)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("studentSubjectCard"));
    theme::makeCard(this);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("subjectName"));
    theme::setTextStyle(name_, theme::TextStyle::heading);
    noTracks_ = new QLabel(QStringLiteral("Lege zuerst im Reiter „Fächer“ Bereiche an."), this);
    noTracks_->setObjectName(QStringLiteral("noTracksHint"));
    theme::setTextStyle(noTracks_, theme::TextStyle::smallMuted);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(8);
    left->addWidget(name_);
    left->addWidget(noTracks_);
    left->addLayout(lines_);
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto* right = new QWidget(this);
    right->setFixedWidth(theme::scaled(kTermColumnWidth));
    auto* terms = new QVBoxLayout(right);
    terms->setContentsMargins(0, 0, 0, 0);
    terms->setSpacing(12);
    midterm_ = new TermGradeRow(state, classId, Term::midterm, right);
    finalTerm_ = new TermGradeRow(state, classId, Term::finalTerm, right);
    terms->addWidget(midterm_);
    terms->addWidget(finalTerm_);
    terms->addStretch(1);
    columns->addWidget(right);
}

void StudentSubjectCard::present(const Gradebook& book, const Student& student, const Subject& subject)
{
    subjectId_ = subject.id;
    name_->setText(subject.name);
    const QList<Track>& tracks = book.tracksOf(subject);
    noTracks_->setVisible(tracks.isEmpty());

    bool sameTracks = tracks.size() == trackLines_.size();
    for (qsizetype i = 0; sameTracks && i < tracks.size(); ++i)
        sameTracks = trackLines_[i]->trackId() == tracks[i].id;
    if (!sameTracks) {
        for (TrackGradesLine* line : std::as_const(trackLines_))
            delete line;
        trackLines_.clear();
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            auto* line = new TrackGradesLine(router_, classId_, this);
            lines_->addWidget(line);
            trackLines_.append(line);
        }
        // The term grades stand right of the lines and are read after them.
        if (!trackLines_.isEmpty()) {
            const QList<QWidget*> lastLine = tabChainOf(trackLines_.last());
            QWidget* previous = lastLine.isEmpty() ? trackLines_.last() : lastLine.last();
            placeTabChainAfter(placeTabChainAfter(previous, midterm_), finalTerm_);
        }
    }
    for (qsizetype i = 0; i < tracks.size(); ++i)
        trackLines_[i]->present(book, student, tracks[i]);
    midterm_->present(book, student, subject);
    finalTerm_->present(book, student, subject);
}

} // namespace kladdora
