// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/exam_page.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "domain/date_format.h"
#include "features/exams/entry_list.h"
#include "features/exams/exam_flows.h"
#include "features/exams/grading_key_panel.h"
#include "features/exams/mode_toggle.h"
#include "features/exams/statistics_panel.h"
#include "l10n/app_localizations.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Builds the screen of one exam once and then refreshes it in place. The constructor makes the
// buttons, the entry list and the right column; present() fills them from a gradebook and has to
// run before the page shows a title, a subject or results. The button handlers read `exam_` and
// the subject when clicked, so they act on what was presented last. ExamBody turns one and the
// same layout between side by side and stacked as the width changes, without making any widget
// again.
constexpr int kSideWidth = 340;
constexpr int kColumnGap = 24;

// The entry list beside the right column; in a window too narrow for both
// side by side the column goes below the list, full width, and each keeps
// scrolling on its own.
class ExamBody : public QWidget {
public:
    using QWidget::QWidget;

    // Call this once both columns are in the layout: the stretch factors are set by index, 0 for
    // the list and 1 for the side. Until then resizing changes nothing.
    void arrange(QBoxLayout* columns, QWidget* side)
    {
        columns_ = columns;
        side_ = side;
        // Side by side until the body has a width of its own: the entry
        // list makes the rows of its first frame from the height this
        // gives it.
        arrangeFor(testAttribute(Qt::WA_Resized) ? width() : 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrangeFor(event->size().width());
    }

private:
    // Counts only towards the width at which the columns stack; the list itself gets no minimum
    // from it.
    static constexpr int kListMinWidth = 480;

    void arrangeFor(int width)
    {
        if (!columns_)
            return;
        // The limit is 340 + 24 + 480 = 844: a body 843 wide stacks, one 844 wide stays side by
        // side. A width of 0 stands for "not known yet" and counts as side by side.
        const bool stacked = width > 0 && width < kSideWidth + kColumnGap + kListMinWidth;
        const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // The layout starts left to right, so without the flag the first call would pass for "no
        // change" and skip the widths and stretches below. Later calls do work only when the width
        // crosses the limit.
        if (columns_->direction() == direction && initialised_)
            return;
        initialised_ = true;
        columns_->setDirection(direction);
        if (stacked) {
            // setFixedWidth sets both the minimum and the maximum, so both have to be lifted
            // before the column can take the full width.
            side_->setMinimumWidth(0);
            side_->setMaximumWidth(QWIDGETSIZE_MAX);
            // Stacked, the stretches share the height 3 to 2: of 500 pixels the list gets about
            // 300 and the column about 200.
            columns_->setStretch(0, 3);
            columns_->setStretch(1, 2);
        } else {
            side_->setFixedWidth(kSideWidth);
            // The column's width is fixed here, so all further width goes to the list.
            columns_->setStretch(0, 1);
            columns_->setStretch(1, 0);
        }
    }

    QBoxLayout* columns_ = nullptr;
    QWidget* side_ = nullptr;
    bool initialised_ = false;
};

// The subject is reached through the track, so an exam whose track is not in the book has neither
// name; the date is there in either case.
QString subtitleOf(const Gradebook& book, const Exam& exam)
{
    const Track* track = book.track(exam.trackId);
    const Subject* subject = track ? book.subject(track->subjectId) : nullptr;
    const QString dot = QStringLiteral(" · ");
    return (subject ? subject->name : QString()) + dot + (track ? track->name : QString()) + dot
        + formatDate(exam.date.date());
}

} // namespace

ExamPage::ExamPage(
    AppState& state, Router& router, std::int64_t classId, const Exam& exam, OpenReport openReport, QWidget* parent)
    : ScreenScaffold({}, parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , exam_(exam)
    , openReport_(std::move(openReport))
{
    setObjectName(QStringLiteral("examPage"));
    const QColor iconColor = theme::color::text;

    subjectButton_ = makeButton({}, theme::ButtonKind::outlined, icons::arrowLeft(iconColor));
    subjectButton_->setObjectName(QStringLiteral("subjectButton"));
    // The subject id is read at the click, because it is 0 until present() has looked it up.
    connect(subjectButton_, &QPushButton::clicked, this, [this] { router_.go(Routes::subject(classId_, subjectId_)); });

    // The page is the context of the flow, so an open question leads to nothing once the page is
    // gone. The toggle gets the future and can tell from it whether the exam was switched.
    toggle_ = new ModeToggle(exam.mode, [this](GradingMode mode) { return switchExamMode(this, state_, exam_, mode); });

    auto* report = makeButton(QStringLiteral("Bericht"), theme::ButtonKind::outlined, icons::report(iconColor));
    report->setObjectName(QStringLiteral("examReportButton"));
    // Without a callback the button stays in its place but cannot be pressed.
    report->setEnabled(bool(openReport_));
    connect(report, &QPushButton::clicked, this, [this] {
        if (openReport_)
            openReport_(this, {ReportRequest::Kind::examResults, classId_, exam_.id, {subjectName_, exam_.name}});
    });

    auto* editButton = makeIconButton(icons::pencil(iconColor), QStringLiteral("Prüfung bearbeiten"));
    editButton->setObjectName(QStringLiteral("editExamButton"));
    connect(editButton, &QPushButton::clicked, this, [this] { editExam(this, state_, exam_); });

    auto* deleteButton = makeIconButton(icons::trash(iconColor), QStringLiteral("Prüfung löschen"));
    deleteButton->setObjectName(QStringLiteral("deleteExamButton"));
    connect(deleteButton, &QPushButton::clicked, this,
        [this] { deleteExam(this, state_, router_, exam_, Routes::subject(classId_, subjectId_)); });

    setActions({subjectButton_, toggle_, report, editButton, deleteButton});

    // Made inside the page, so that nothing below is styled twice (adding a
    // parentless widget later styles it and all it holds again).
    auto* body = new ExamBody(this);
    auto* columns = new QBoxLayout(QBoxLayout::LeftToRight, body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnGap);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    hiddenNote_ = new QLabel(body);
    hiddenNote_->setObjectName(QStringLiteral("participantsHidden"));
    theme::setTextStyle(hiddenNote_, theme::TextStyle::smallMuted);
    hiddenNote_->hide();
    list_ = new EntryList(state, body);
    left->addWidget(hiddenNote_);
    left->addWidget(list_, 1);
    columns->addLayout(left, 1);

    side_ = new QScrollArea(body);
    side_->setObjectName(QStringLiteral("examSideColumn"));
    side_->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area, which matters when the column goes full
    // width; with the horizontal bar off it can only scroll up and down.
    side_->setWidgetResizable(true);
    side_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side_->setFixedWidth(kSideWidth);
    auto* sideContent = new QWidget(side_);
    sideLayout_ = new QVBoxLayout(sideContent);
    sideLayout_->setContentsMargins(0, 0, 0, 0);
    sideLayout_->setSpacing(16);
    stats_ = new StatisticsPanel(sideContent);
    sideLayout_->addWidget(stats_);
    // Takes up the spare height, so the panels stay at the top.
    sideLayout_->addStretch(1);
    // The scroll area owns the content from here on; present() reaches it through side_->widget()
    // as the parent of the key panel.
    side_->setWidget(sideContent);
    columns->addWidget(side_, 0);
    body->arrange(columns, side_);

    setBody(body);
}

// Runs for each new gradebook and changes the existing widgets. `exam_` is replaced first, so that
// the handlers work with the new state, and the list is presented before its participants are
// counted.
void ExamPage::present(const Gradebook& book, const Exam& exam)
{
    exam_ = exam;
    const Track* track = book.track(exam.trackId);
    const Subject* subject = track ? book.subject(track->subjectId) : nullptr;
    subjectId_ = subject ? subject->id : 0;
    subjectName_ = subject ? subject->name : QString();

    setTitle(exam.name);
    setSubtitle(subtitleOf(book, exam));
    subjectButton_->setText(subjectName_);
    subjectButton_->setAccessibleName(subjectButton_->text());
    toggle_->setMode(exam.mode);

    list_->present(book, exam);
    // Only the first time: a later refresh must not pull the focus away from where the teacher is
    // working. The list is the timer's context, so the call is dropped if the list goes first.
    if (!presented_) {
        presented_ = true;
        // Once the page is on screen: the teacher can type at once.
        QTimer::singleShot(0, list_, [list = list_] { list->focusFirstOpen(); });
    }
    // Students of the book without a row in the list: with 28 students and 25 participants the
    // note speaks of 3, with 28 of each it is hidden.
    const qsizetype hidden = book.students().size() - list_->participantCount();
    hiddenNote_->setVisible(hidden > 0);
    if (hidden > 0)
        hiddenNote_->setText(AppLocalizations::of().participantsHidden(int(hidden)));

    // The key belongs to points mode; a switch back to points makes a new one.
    if (exam.mode == GradingMode::points) {
        // The panel is kept while the exam stays in points mode, and a new one goes to index 0,
        // above the statistics.
        if (!keyPanel_) {
            keyPanel_ = new GradingKeyPanel(state_, exam, side_->widget());
            sideLayout_->insertWidget(0, keyPanel_);
        }
        keyPanel_->setExam(exam);
    } else if (keyPanel_) {
        // Deleting the panel also takes it out of the layout. The pointer has to be cleared, as it
        // decides whether a later switch to points makes a new panel.
        delete keyPanel_;
        keyPanel_ = nullptr;
    }
    stats_->setStats(book.examStats(exam));
}

} // namespace kladdora
