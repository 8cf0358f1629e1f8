// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/subjects/keyed_widgets.h"

#include <QFrame>

#include <cstdint>

class QLabel;
class QPushButton;

namespace kladdora {

class ElidedLabel;
class ExamRow;
class Gradebook;

// One track on the subject screen, as a card:
//
//   ┌──────────────────────────────────────────────────────────────┐
//   │ Schriftlich                                  [+ Neue Prüfung] │
//   │ Gewichtung 2 · 67 %                                           │
//   │ 08.10.2024   1                      18 von 25 benotet    2,4  │
//   │ 05.11.2024   2   (Punkte)           25 von 25 benotet    3,1  │
//   └──────────────────────────────────────────────────────────────┘
//
// The share is the track's weight over the weights of all tracks of its
// subject in the gradebook. Without exams "Noch keine Prüfungen." stands in
// place of the rows. The section only asks: the screen creates and opens
// exams. `setTrack` updates it in place (exam rows matched by id).
class TrackSection : public QFrame {
    Q_OBJECT
public:
    TrackSection(const Gradebook& book, const Track& track, QWidget* parent = nullptr);

    std::int64_t trackId() const { return trackId_; }
    // Answers whether the set or order of the exam rows changed.
    bool setTrack(const Gradebook& book, const Track& track);
    // The section's controls in Tab order.
    QList<QWidget*> focusOrder() const;

signals:
    void newExamRequested(std::int64_t trackId);
    void examOpened(std::int64_t examId);

private:
    std::int64_t trackId_ = 0;
    ElidedLabel* name_ = nullptr;
    QLabel* share_ = nullptr;
    QPushButton* newExam_ = nullptr;
    QLabel* noExams_ = nullptr;
    KeyedWidgets<ExamRow> rows_;
};

} // namespace kladdora
