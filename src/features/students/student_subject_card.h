// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/students/grade_badges.h"

#include <QFrame>
#include <QList>

#include <cstdint>

class QLabel;
class QVBoxLayout;

namespace kladdora {

class AppState;
class Gradebook;
class Router;
class TermGradeRow;

// One track of a subject on the student screen: "Schriftlich (2)", the
// student's results as badges (or "Noch keine Noten.") and the track average.
class TrackGradesLine : public QWidget {
    Q_OBJECT
public:
    TrackGradesLine(Router& router, std::int64_t classId, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Student& student, const Track& track);
    std::int64_t trackId() const { return trackId_; }

private:
    std::int64_t trackId_ = 0;
    QLabel* name_ = nullptr;
    GradeBadges* badges_ = nullptr;
    QLabel* none_ = nullptr;
    QLabel* average_ = nullptr;
};

// A subject of the student screen: on the left its name and one line per
// track (or the hint to create tracks first), on the right the two term
// grades. A new gradebook updates it in place; lines are made anew only when
// the subject's tracks change.
class StudentSubjectCard : public QFrame {
    Q_OBJECT
public:
    StudentSubjectCard(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Student& student, const Subject& subject);
    std::int64_t subjectId() const { return subjectId_; }

private:
    Router& router_;
    std::int64_t classId_;
    std::int64_t subjectId_ = 0;
    QLabel* name_ = nullptr;
    QLabel* noTracks_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QList<TrackGradesLine*> trackLines_;
    TermGradeRow* midterm_ = nullptr;
    TermGradeRow* finalTerm_ = nullptr;
};

} // namespace kladdora
