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
#include "ui/theme/painted_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/cut_text_tip.h"
#include "ui/widgets/tab_chain.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Shows what one student has reached in one subject: a line of results per track on the left, the
// two term grades on the right. StudentSubjectCard::present() refreshes the card's own texts,
// makes the track lines anew when their ids or their order differ, then hands the gradebook on to
// the lines and the term rows. Names, hints and averages are painted, so layout margins and a
// spacer keep their room free, and the painting has to use the same measures as the layout.
// leastHeight() adds up those measures without needing a card.
constexpr int kTrackNameWidth = 140;
constexpr int kAverageWidth = 70;
constexpr int kTermColumnWidth = 300;
// The spacings and the card margin are used as they stand; only the widths above go through
// theme::scaled().
constexpr int kLineSpacing = 8;
constexpr int kCardMargin = 16;
constexpr int kColumnSpacing = 24;
constexpr int kTermSpacing = 12;
// A term grade row is at least as tall as its reset button.
constexpr int kTermRowLeastHeight = 36;

QString noGradesText()
{
    return QStringLiteral("Noch keine Noten.");
}

QString noTracksText()
{
    return QStringLiteral("Lege zuerst im Reiter „Fächer“ Bereiche an.");
}

int badgeHeight()
{
    return theme::scaled(GradeBadges::kBadgeHeight);
}

} // namespace

TrackGradesLine::TrackGradesLine(Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trackGradesLine"));
    // The texts are painted in the margins, centred on the first line of
    // badges.
    auto* layout = new QHBoxLayout(this);
    // Unscaled, this keeps 140 + 8 = 148 free on the left for the name and 8 + 70 = 78 on the
    // right for the average. paintEvent() draws into exactly this room, so the two have to change
    // together.
    layout->setContentsMargins(
        theme::scaled(kTrackNameWidth) + kLineSpacing, 0, kLineSpacing + theme::scaled(kAverageWidth), 0);
    layout->setSpacing(0);
    badges_ = new GradeBadges(this);
    layout->addWidget(badges_, 1);
    // Hidden badges give the layout no height; without this minimum a track without results would
    // lose the line its texts are painted on.
    setMinimumHeight(badgeHeight());
    // The router is held by reference and has to outlive this line.
    connect(badges_, &GradeBadges::opened, this,
        [&router, classId](std::int64_t examId) { router.go(Routes::exam(classId, examId)); });
}

void TrackGradesLine::present(const Gradebook& book, const Student& student, const Track& track)
{
    trackId_ = track.id;
    name_ = track.name + QStringLiteral(" (") + formatWeight(track.weight) + QStringLiteral(")");
    QList<GradeBadges::Badge> badges;
    // An exam without an entry for the student gets no badge at all, which differs from an entry
    // without a grade: that one shows "abw.".
    for (const Exam& exam : book.examsOf(track)) {
        const GradeEntry* entry = book.entry(exam, student);
        if (!entry)
            continue;
        std::optional<Grade> grade;
        // When gradeOf() throws, `grade` stays empty: the entry still gets its badge, with "abw."
        // as its text, and the remaining exams are still shown.
        try {
            grade = Gradebook::gradeOf(entry);
        } catch (const std::invalid_argument&) {
        }
        badges.append({exam.id, grade ? grade->text() : QStringLiteral("abw."),
            exam.name + QStringLiteral(" · ") + formatDate(exam.date.date())});
    }
    badges_->setBadges(badges);
    // Hidden while empty, since paintEvent() puts the hint in the same place.
    badges_->setVisible(!badges.isEmpty());
    average_ = AppLocalizations::of().trackAverage(formatAverage(this, book.trackAverage(student, track)));

    setAccessibleName(name_);
    QStringList after = shownTexts();
    // The name is already the accessible name, so the description carries only the rest: the hint,
    // if there is one, and the average. shownTexts() always begins with the name, so there is an
    // element to remove.
    after.removeFirst();
    setAccessibleDescription(after.join(QStringLiteral(", ")));
    badges_->setAccessibleDescription(name_ + QStringLiteral(", ") + average_);
    updateToolTip();
    // The name, the average and the hint are painted by this widget, so new values need a repaint
    // of their own.
    update();
}

QStringList TrackGradesLine::shownTexts() const
{
    QStringList texts {name_};
    if (badges_->badges().isEmpty())
        texts << noGradesText();
    texts << average_;
    return texts;
}

QRect TrackGradesLine::nameRect() const
{
    return {0, 0, theme::scaled(kTrackNameWidth), badgeHeight()};
}

void TrackGradesLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = theme::textFont(theme::TextStyle::smallMuted);
    painter.setFont(font);
    painter.setPen(theme::textColor(theme::TextStyle::smallMuted));
    const QRect name = nameRect();
    painter.drawText(
        name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(name_, Qt::ElideRight, name.width()));
    const int averageWidth = theme::scaled(kAverageWidth);
    const QRect average(width() - averageWidth, 0, averageWidth, badgeHeight());
    painter.drawText(average, Qt::AlignRight | Qt::AlignVCenter, average_);
    if (badges_->badges().isEmpty()) {
        // QRect::right() is the last column inside, hence the + 1: a name 140 wide ends at 139 and
        // the hint starts at 139 + 1 + 8 = 148, where the badges would start. In a line too narrow
        // for both, the width below is held at 0 instead of going negative.
        const int left = name.right() + 1 + kLineSpacing;
        painter.drawText(QRect(left, 0, std::max(0, average.left() - kLineSpacing - left), badgeHeight()),
            Qt::AlignLeft | Qt::AlignVCenter, noGradesText());
    }
}

void TrackGradesLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void TrackGradesLine::updateToolTip()
{
    // The whole name where the line cuts it.
    setToolTipWhereCut(this, name_, theme::textFont(theme::TextStyle::smallMuted), nameRect().width());
}

// Builds the frame with an empty left column and both term rows; the track lines, and the height
// of the room for the texts, come with present().
StudentSubjectCard::StudentSubjectCard(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QFrame(parent)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("studentSubjectCard"));
    theme::makeCard(this);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    columns->setSpacing(kColumnSpacing);

    // The name and the hint are painted in the room kept above the lines
    // (with the gap to them, as a spacer takes none).
    auto* left = new QVBoxLayout;
    left->setSpacing(kLineSpacing);
    textRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    left->addSpacerItem(textRoom_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(kLineSpacing);
    left->addLayout(lines_);
    // Takes up the spare height when the term grades are the taller side, so the track lines stay
    // together at the top.
    left->addStretch(1);
    columns->addLayout(left, 1);

    // The term grades are a column of their own: read, and reached with
    // Tab, after the tracks on the left.
    auto* right = new QWidget(this);
    right->setFixedWidth(theme::scaled(kTermColumnWidth));
    auto* terms = new QVBoxLayout(right);
    terms->setContentsMargins(0, 0, 0, 0);
    terms->setSpacing(kTermSpacing);
    midterm_ = new TermGradeRow(state, classId, Term::midterm, right);
    finalTerm_ = new TermGradeRow(state, classId, Term::finalTerm, right);
    terms->addWidget(midterm_);
    terms->addWidget(finalTerm_);
    terms->addStretch(1);
    columns->addWidget(right);
}

// The taller side decides. With a heading of 20 and badges of 24, three tracks need 20 + 8 + (3 *
// 24 + 2 * 8) = 116 against 2 * 36 + 12 = 84 for the term grades, so the card takes 2 * 16 + 116 =
// 148. With one track the left needs only 52, the term grades decide, and the card takes 32 + 84 =
// 116. Without tracks the hint's line stands in for the badges.
int StudentSubjectCard::leastHeight(qsizetype tracks)
{
    const int heading = QFontMetrics(theme::textFont(theme::TextStyle::heading)).height();
    const int hint = QFontMetrics(theme::textFont(theme::TextStyle::smallMuted)).height();
    const int lines = tracks > 0 ? int(tracks) * badgeHeight() + int(tracks - 1) * kLineSpacing : hint;
    const int terms = 2 * kTermRowLeastHeight + kTermSpacing;
    return 2 * kCardMargin + std::max(heading + kLineSpacing + lines, terms);
}

QStringList StudentSubjectCard::shownTexts() const
{
    QStringList texts {name_};
    if (noTracks_)
        texts << noTracksText();
    return texts;
}

// The position and width come from the spacer, so they hold only once the layout has placed it.
// The spacer may also cover the hint, so the height is that of the heading alone.
QRect StudentSubjectCard::nameRect() const
{
    const QRect room = textRoom_->geometry();
    return {room.left(), room.top(), room.width(), QFontMetrics(theme::textFont(theme::TextStyle::heading)).height()};
}

void StudentSubjectCard::paintEvent(QPaintEvent* event)
{
    // The card first.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QFont heading = theme::textFont(theme::TextStyle::heading);
    const QRect name = nameRect();
    painter.setFont(heading);
    painter.setPen(theme::textColor(theme::TextStyle::heading));
    painter.drawText(
        name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(heading).elidedText(name_, Qt::ElideRight, name.width()));
    if (!noTracks_)
        return;
    const QFont small = theme::textFont(theme::TextStyle::smallMuted);
    painter.setFont(small);
    painter.setPen(theme::textColor(theme::TextStyle::smallMuted));
    // Starts one spacing below the name and ends where the spacer ends, as present() sizes it to
    // heading + spacing + hint.
    painter.drawText(QRect(name.left(), name.bottom() + 1 + kLineSpacing, name.width(), QFontMetrics(small).height()),
        Qt::AlignLeft | Qt::AlignVCenter, noTracksText());
}

void StudentSubjectCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The room for the name follows the card's width, so a name that fitted before may be cut now,
    // and the other way round.
    updateToolTip();
}

void StudentSubjectCard::updateToolTip()
{
    // The whole name where the card cuts it.
    setToolTipWhereCut(this, name_, theme::textFont(theme::TextStyle::heading), nameRect().width());
}

void StudentSubjectCard::present(const Gradebook& book, const Student& student, const Subject& subject)
{
    subjectId_ = subject.id;
    const QList<Track>& tracks = book.tracksOf(subject);
    // The spacer starts at height 0, which marks a card that has not been filled yet. Without that
    // test, a first subject with tracks and an empty name would equal the initial values and the
    // room would never be made.
    if (subject.name != name_ || tracks.isEmpty() != noTracks_ || textRoom_->sizeHint().height() == 0) {
        name_ = subject.name;
        noTracks_ = tracks.isEmpty();
        const int heading = QFontMetrics(theme::textFont(theme::TextStyle::heading)).height();
        const int hint = QFontMetrics(theme::textFont(theme::TextStyle::smallMuted)).height();
        // With a heading of 20 and a hint of 15 the room is 28 high when there are tracks and 43
        // when there are none.
        textRoom_->changeSize(
            0, heading + kLineSpacing + (noTracks_ ? hint : 0), QSizePolicy::Minimum, QSizePolicy::Fixed);
        // QSpacerItem::changeSize() does not tell the layout, which would otherwise go on using
        // the old height.
        layout()->invalidate();
        setAccessibleName(name_);
        setAccessibleDescription(noTracks_ ? noTracksText() : QString());
        updateToolTip();
        update();
    }

    // The order counts too: ids 3, 5 becoming 5, 3 make new lines. The sizes are compared first,
    // so the loop does not index past the shorter list, and it stops at the first difference. A
    // track that is merely renamed keeps its line.
    bool sameTracks = tracks.size() == trackLines_.size();
    for (qsizetype i = 0; sameTracks && i < tracks.size(); ++i)
        sameTracks = trackLines_[i]->trackId() == tracks[i].id;
    if (!sameTracks) {
        // Deleting a line also takes it out of its layout and its parent, so only the list is left
        // to clear.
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
            // New widgets join the end of the focus chain, behind the term rows made in the
            // constructor; unless moved, Tab would reach the term grades before the tracks. The
            // midterm row goes behind the last line and the final row behind the midterm row. A
            // line without a chain of its own serves as the anchor itself.
            const QList<QWidget*> lastLine = tabChainOf(trackLines_.last());
            QWidget* previous = lastLine.isEmpty() ? trackLines_.last() : lastLine.last();
            placeTabChainAfter(placeTabChainAfter(previous, midterm_), finalTerm_);
        }
    }
    // Runs for kept lines as well, since grades, names and weights can change while the track ids
    // stay the same.
    for (qsizetype i = 0; i < tracks.size(); ++i)
        trackLines_[i]->present(book, student, tracks[i]);
    midterm_->present(book, student, subject);
    finalTerm_->present(book, student, subject);
}

} // namespace kladdora
