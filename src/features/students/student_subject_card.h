// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/students/grade_badges.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <cstdint>

class QSpacerItem;
class QVBoxLayout;

namespace kladdora {

class AppState;
class Gradebook;
class Router;
class TermGradeRow;

// One track of a subject on the student screen: "Schriftlich (2)", the
// student's results as badges (or "Noch keine Noten.") and the track average.
// The line paints its texts itself around the badges, the one part that
// takes the focus; a cut track name shows in full as its tool tip. The
// badges carry the track's name and average as their description.
class TrackGradesLine : public QWidget {
    Q_OBJECT
public:
    TrackGradesLine(Router& router, std::int64_t classId, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Student& student, const Track& track);
    std::int64_t trackId() const { return trackId_; }
    // What the line shows as text, left to right, the name uncut: the name,
    // "Noch keine Noten." while there are no results, the average.
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect nameRect() const;
    void updateToolTip();

    std::int64_t trackId_ = 0;
    QString name_;
    QString average_;
    GradeBadges* badges_ = nullptr;
};

// A subject of the student screen: on the left its name and one line per
// track (or the hint to create tracks first), on the right the two term
// grades. A new gradebook updates it in place; lines are made anew only when
// the subject's tracks change.
//
// The card paints the subject's name and the hint itself (a student screen
// shows a card per subject); it is named after the subject for the
// assistive technologies, with the hint as its description.
class StudentSubjectCard : public QFrame {
    Q_OBJECT
public:
    StudentSubjectCard(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Student& student, const Subject& subject);
    std::int64_t subjectId() const { return subjectId_; }
    // What the card itself shows as text, the name uncut: the subject's
    // name and, without tracks, the hint to create them.
    QStringList shownTexts() const;

    // The least height of a card with `tracks` lines (each one line of
    // badges high): what a page counts on to know how many cards fill a
    // window.
    static int leastHeight(qsizetype tracks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect nameRect() const;
    void updateToolTip();

    Router& router_;
    std::int64_t classId_;
    std::int64_t subjectId_ = 0;
    QString name_;
    bool noTracks_ = false;
    QSpacerItem* textRoom_ = nullptr; // the room of the painted name and hint
    QVBoxLayout* lines_ = nullptr;
    QList<TrackGradesLine*> trackLines_;
    TermGradeRow* midterm_ = nullptr;
    TermGradeRow* finalTerm_ = nullptr;
};

} // namespace kladdora
