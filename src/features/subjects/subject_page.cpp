// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_page.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "features/subjects/subject_flows.h"
#include "features/subjects/track_section.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace kladdora {

namespace {

// Builds the page of one subject and keeps it in step with the gradebook. The constructor lays out
// the fixed parts: the button back to the class, the notice for a subject without tracks and the
// scrolling column. Texts and sections come only with setGradebook, which has to run before the
// page shows anything useful and may run again for every new gradebook. Sections are matched by
// track id and report clicks as signals, which the page turns into the exam flow or a route
// change.
constexpr int kSectionSpacing = 16;

} // namespace

SubjectPage::SubjectPage(AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent)
    : ScreenScaffold({}, parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , subjectId_(subjectId)
{
    setObjectName(QStringLiteral("subjectPage"));

    // Made without text: setGradebook fills in the class's name, so a renamed class shows up here
    // too.
    classButton_ = makeButton({}, theme::ButtonKind::outlined, icons::arrowLeft(theme::color::text));
    classButton_->setObjectName(QStringLiteral("classButton"));
    classButton_->setToolTip(QStringLiteral("Zur Klasse"));
    connect(classButton_, &QPushButton::clicked, this, [this] { router_.go(Routes::schoolClass(classId_)); });
    setActions({classButton_});

    auto* body = new QWidget;
    noTracks_ = new QLabel(QStringLiteral("Lege zuerst im Reiter „Fächer“ Bereiche an."), body);
    noTracks_->setObjectName(QStringLiteral("noTracksText"));
    noTracks_->setTextFormat(Qt::PlainText);
    noTracks_->setWordWrap(true);
    theme::setTextStyle(noTracks_, theme::TextStyle::muted);

    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("trackScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a tab stop of its own: Tab goes to the buttons, and the area
    // scrolls to show the one that has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll_->viewport());
    inner->setObjectName(QStringLiteral("trackColumn"));
    // Never squeezed below its natural height: the area scrolls instead. (A
    // resizable scroll area gives its widget only the minimum height, which
    // the style sheet's minimum button height would otherwise undercut.)
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(inner);
    // Room for the scroll bar on the right and below the last section.
    column->setContentsMargins(0, 0, 12, 8);
    column->setSpacing(kSectionSpacing);
    // Takes the height the sections leave over, so that a few short ones are not spread over the
    // whole viewport.
    column->addStretch(1);
    scroll_->setWidget(inner);
    sections_.place(column, 0);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(noTracks_, 0, Qt::AlignTop);
    layout->addWidget(scroll_, 1);
    // Nothing is known about the tracks yet, so the notice must not flash up; setGradebook decides
    // between it and the scroll area.
    noTracks_->setVisible(false);
    setBody(body);
}

void SubjectPage::setGradebook(const Gradebook& book, const Subject& subject)
{
    // SubjectScreen compares this id to decide whether the page can be reused.
    subjectId_ = subject.id;
    const QString className = book.schoolClass().name;
    setTitle(subject.name);
    setSubtitle(className);
    classButton_->setText(className);
    classButton_->setAccessibleName(className);

    auto* column = scroll_->widget();
    // Collects what setTrack reports for the kept sections. In the update below, setTrack stands
    // left of the ||, so it still runs once reorder is true; the other way round, the sections
    // after the first true would keep old data.
    bool reorder = false;
    const bool changed = sections_.sync(
        book.tracksOf(subject), [](const Track& track) { return track.id; },
        [&](const Track& track, int) {
            // The signals are connected only here, on creation; connecting on update as well would
            // start the exam flow several times per click.
            auto* section = new TrackSection(book, track, column);
            connect(section, &TrackSection::newExamRequested, this,
                [this](std::int64_t trackId) { createExam(this, state_, router_, classId_, trackId); });
            connect(section, &TrackSection::examOpened, this,
                [this](std::int64_t examId) { router_.go(Routes::exam(classId_, examId)); });
            return section;
        },
        [&](TrackSection* section, const Track& track, int) { reorder = section->setTrack(book, track) || reorder; });
    // The Tab chain is rebuilt only if sections came, went or moved, or one reported a change of
    // its own; it starts at the class button.
    if (changed || reorder) {
        QList<QWidget*> order;
        for (TrackSection* section : sections_.widgets())
            order += section->focusOrder();
        chainFocus(classButton_, order);
    }
    noTracks_->setVisible(sections_.isEmpty());
    scroll_->setVisible(!sections_.isEmpty());
}

} // namespace kladdora
