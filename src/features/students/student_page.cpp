// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_page.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "features/students/student_subject_card.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/shared/average_format.h"
#include "ui/shared/student_avatar.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Builds the page once and fills it through `present`, which stores the gradebook, sets the header
// and compares the subjects with those the cards were made for. Equal subjects refresh the cards
// in place; otherwise the old cards go, a windowful is made at once, and `paintEvent` posts a
// timer for the rest. Throughout, `cards_` matches the beginning of the book's subject list: card
// i shows subject i, and a shorter `cards_` means that cards are still to come. Until the first
// `present` there is no book, so the callbacks test for it.
constexpr int kAvatarSize = 56;
constexpr int kCardGap = 16;

} // namespace

// Leaves the name, class line and class button empty; `present` fills them. The state and the
// router are kept as references and must outlive the page.
StudentPage::StudentPage(AppState& state, Router& router, std::int64_t classId, std::int64_t studentId,
    OpenReport openReport, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , studentId_(studentId)
    , openReport_(std::move(openReport))
{
    setObjectName(QStringLiteral("studentPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 0);
    layout->setSpacing(24);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    avatar_ = new StudentAvatar(&state.data().pictureStore(), kAvatarSize, this);
    avatar_->setObjectName(QStringLiteral("studentAvatar"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("studentName"));
    theme::setTextStyle(name_, theme::TextStyle::pageTitle);
    classLine_ = new QLabel(this);
    classLine_->setObjectName(QStringLiteral("studentClassLine"));
    theme::setTextStyle(classLine_, theme::TextStyle::smallMuted);
    // Equal stretches above and below keep the two lines centred beside the avatar.
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(classLine_);
    texts->addStretch(1);

    const QColor iconColor = theme::color::text;
    auto* report = makeButton(QStringLiteral("Bericht"), theme::ButtonKind::outlined, icons::report(iconColor));
    report->setParent(this);
    report->setObjectName(QStringLiteral("studentReportButton"));
    report->setEnabled(bool(openReport_));
    connect(report, &QPushButton::clicked, this, [this] {
        // Looked up at the click, so the request carries the names of the latest book, and nothing
        // opens when the student is no longer in it.
        const Student* student = book_ ? book_->student(studentId_) : nullptr;
        if (!student || !openReport_)
            return;
        openReport_(this,
            {ReportRequest::Kind::studentReport, classId_, studentId_,
                {student->lastName, student->firstName, book_->schoolClass().name}});
    });
    classButton_ = makeButton({}, theme::ButtonKind::outlined, icons::arrowLeft(iconColor));
    classButton_->setParent(this);
    classButton_->setObjectName(QStringLiteral("classButton"));
    connect(classButton_, &QPushButton::clicked, this, [this] { router_.go(Routes::schoolClass(classId_)); });

    header->addWidget(avatar_);
    header->addLayout(texts, 1);
    header->addWidget(report, 0, Qt::AlignVCenter);
    header->addWidget(classButton_, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("subjectCards"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    cardLayout_ = new QVBoxLayout(content);
    cardLayout_->setContentsMargins(0, 0, 0, 24);
    cardLayout_->setSpacing(kCardGap);
    noSubjects_ = new QLabel(QStringLiteral("Noch keine Fächer in dieser Klasse."), content);
    noSubjects_->setObjectName(QStringLiteral("noSubjects"));
    theme::setTextStyle(noSubjects_, theme::TextStyle::muted);
    cardLayout_->addWidget(noSubjects_);
    // Has to stay the last item: `makeCards` inserts before it, and it takes the spare height when
    // there are few cards.
    cardLayout_->addStretch(1);
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);

    // Averages follow the chosen number of decimals.
    AverageFormatScope::watch(this, [this](int) {
        // Presenting the same book again finds the same subjects, so the cards are refreshed and
        // not rebuilt.
        if (book_)
            if (const Student* student = book_->student(studentId_))
                present(book_, *student);
    });
}

void StudentPage::present(const GradebookPtr& book, const Student& student)
{
    // This may release the previous gradebook, so `student` must not belong to that one alone.
    book_ = book;
    const SchoolClass& schoolClass = book->schoolClass();
    const QString fullName = student.firstName + QLatin1Char(' ') + student.lastName;
    avatar_->setStudent(student.avatarSeed, student.picture, !student.active);
    avatar_->setAccessibleName(fullName);
    name_->setFullText(fullName);
    classLine_->setText(schoolClass.name + QStringLiteral(" · ") + formatSchoolYear(int(schoolClass.startYear)));
    classButton_->setText(schoolClass.name);
    classButton_->setAccessibleName(schoolClass.name);

    const QList<Subject>& subjects = book->subjects();
    noSubjects_->setVisible(subjects.isEmpty());
    // Sizes are compared first, so the loop never reads past `subjectIds_`. Order counts: ids 3, 5
    // becoming 5, 3 rebuild the cards, while a renamed subject does not. `subjectIds_` lists the
    // subjects whose cards are still to come as well, so a half-made page is not mistaken for a
    // changed one.
    bool sameSubjects = subjects.size() == subjectIds_.size();
    for (qsizetype i = 0; sameSubjects && i < subjects.size(); ++i)
        sameSubjects = subjectIds_[i] == subjects[i].id;
    if (!sameSubjects) {
        // Deleting a card also takes it out of the layout at once, leaving just the notice and the
        // stretch that `makeCards` counts on.
        for (StudentSubjectCard* card : std::as_const(cards_))
            delete card;
        cards_.clear();
        subjectIds_.clear();
        for (const Subject& subject : subjects)
            subjectIds_.append(subject.id);
        // The cards a window shows are made now, for the first frame; the
        // rest once it is painted (see paintEvent). The page is not laid out
        // yet: the room it gets is the view's it is shown in, less the
        // header, which is at least as tall as the avatar. Each card counts
        // with its least height, so the first frame never falls short.
        int room = parentWidget() ? parentWidget()->height() : 0;
        if (room <= 0)
            room = window()->height();
        const QMargins margins = layout()->contentsMargins();
        // Takes off 28 + 56 + 24 = 108: a view 700 high leaves 592 for cards.
        room -= margins.top() + kAvatarSize + layout()->spacing();
        qsizetype shown = 0;
        // A card counts as soon as its top lies within the room, even if it is cut off below. With
        // 592 of room and 200 per card and gap, the tops 0, 200 and 400 fit and 600 does not, so
        // three are made.
        for (int top = 0; shown < subjects.size() && top < room; ++shown)
            top += StudentSubjectCard::leastHeight(book->tracksOf(subjects[shown]).size()) + kCardGap;
        makeCards(shown, student);
        return;
    }
    // Runs over the cards made so far; later ones get their data in `makeCards`.
    for (qsizetype i = 0; i < cards_.size(); ++i)
        cards_[i]->present(*book, student, subjects[i]);
}

void StudentPage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // `restPosted_` keeps further repaints from posting a second timer before the first has fired.
    if (restPosted_ || !book_ || cards_.size() >= book_->subjects().size())
        return;
    restPosted_ = true;
    // Runs once control is back in the event loop, as adding widgets during a paint would change
    // the layout being painted. With the page as context, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the checks below, or a page hidden at this moment could never post again.
        restPosted_ = false;
        // A page hidden meanwhile waits for its next frame.
        if (!book_ || !isVisible())
            return;
        // Book and student are read now, not when the timer was posted, since `present` may have
        // run in between.
        if (const Student* student = book_->student(studentId_))
            makeCards(book_->subjects().size(), *student);
    });
}

// Brings the number of cards up to `count`, or to the number of subjects if that is smaller.
// Existing cards are left alone: with 3 made and 7 asked for, it adds those at index 3 to 6.
void StudentPage::makeCards(qsizetype count, const Student& student)
{
    QWidget* content = scroll_->widget();
    const QList<Subject>& subjects = book_->subjects();
    for (qsizetype i = cards_.size(); i < count && i < subjects.size(); ++i) {
        auto* card = new StudentSubjectCard(state_, router_, classId_, content);
        // Just before the stretch: with only the notice and the stretch there, the count is 2 and
        // the first card goes to index 1, the next to 2.
        cardLayout_->insertWidget(cardLayout_->count() - 1, card);
        cards_.append(card);
        card->present(*book_, student, subjects[i]);
    }
}

} // namespace kladdora
