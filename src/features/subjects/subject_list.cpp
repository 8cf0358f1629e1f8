// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_list.h"

#include "features/subjects/subject_card.h"
#include "features/subjects/subject_flows.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kladdora {

namespace {

constexpr int kCardSpacing = 12;
// Lower than a card without tracks, so the first frame has cards enough.
constexpr int kCardPitchGuess = 140;

} // namespace

SubjectList::SubjectList(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("subjectList"));

    add_ = makeButton(
        QStringLiteral("Fach hinzufügen"), theme::ButtonKind::primary, icons::plus(theme::color::primaryText));
    add_->setParent(this);
    add_->setObjectName(QStringLiteral("addSubjectButton"));
    connect(add_, &QPushButton::clicked, this, [this] { addSubject(this, state_, classId_); });

    empty_ = new QLabel(QStringLiteral("Noch keine Fächer in dieser Klasse."), this);
    empty_->setObjectName(QStringLiteral("noSubjectsText"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    theme::setTextStyle(empty_, theme::TextStyle::muted);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("subjectScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a tab stop of its own: Tab goes to the cards' buttons, and the
    // area scrolls to show the one that has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll_->viewport());
    inner->setObjectName(QStringLiteral("subjectColumn"));
    // Never squeezed below its natural height: the area scrolls instead. (A
    // resizable scroll area gives its widget only the minimum height, which
    // the style sheet's minimum button height would otherwise undercut.)
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(inner);
    // Room for the scroll bar on the right and below the last card.
    column->setContentsMargins(0, 0, 12, 8);
    column->setSpacing(kCardSpacing);
    column->addStretch(1);
    scroll_->setWidget(inner);
    cards_.place(column, 0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 12, 0);
    top->addStretch(1);
    top->addWidget(add_);

    // One column, as wide as on every class tab, on the left.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("subjectListColumn"));
    content->setMaximumWidth(theme::kTabColumnMaxWidth);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(content, 1);
    outer->addStretch(0);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(top);
    // While empty, the notice takes the spare height, so the top row stays
    // at the top instead of drifting to the middle.
    layout->addWidget(empty_, 1, Qt::AlignTop);
    layout->addWidget(scroll_, 1);
    empty_->setVisible(false);
}

void SubjectList::setSubjects(const QList<SubjectWithTracks>& subjects)
{
    subjects_ = subjects;
    // Only a list about to be shown hurries; one that already has cards
    // takes every change at once, so no card is missing while it is used.
    const bool firstFrame = cards_.isEmpty() && parentWidget() && parentWidget()->isVisible();
    present(firstFrame ? std::min(FirstFrameRest::rowsFor(this, kCardPitchGuess), subjects_.size()) : subjects_.size());
}

void SubjectList::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The first frame is being painted: the other cards come right after it.
    rest_.afterPaint(this, [this] { present(subjects_.size()); });
}

void SubjectList::present(qsizetype count)
{
    auto* column = scroll_->widget();
    // The first and last of the whole list, also while only some have cards.
    const qsizetype total = subjects_.size();
    bool reorder = false;
    const bool changed = cards_.sync(
        subjects_.mid(0, count), [](const SubjectWithTracks& subject) { return subject.subject.id; },
        [&](const SubjectWithTracks& subject, int i) {
            return new SubjectCard(state_, router_, classId_, subject, i == 0, i == total - 1, column);
        },
        [&](SubjectCard* card, const SubjectWithTracks& subject, int i) {
            reorder = card->setSubject(subject, i == 0, i == total - 1) || reorder;
        });
    rest_.setPending(count < total);
    if (changed || reorder) {
        QList<QWidget*> order;
        for (SubjectCard* card : cards_.widgets())
            order += card->focusOrder();
        chainFocus(add_, order);
    }
    empty_->setVisible(cards_.isEmpty());
    scroll_->setVisible(!cards_.isEmpty());
}

} // namespace kladdora
