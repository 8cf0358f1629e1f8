// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/repositories/subject_repository.h"
#include "features/subjects/keyed_widgets.h"

#include <QFrame>

#include <cstdint>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kladdora {

class AppState;
class ElidedLabel;
class Router;
class TrackRow;

// One subject of the subjects tab as a card:
//
//   ┌──────────────────────────────────────────────────────────────────┐
//   │ Mathematik                         [Öffnen →] [↑] [↓] [✎] [🗑]   │
//   │ Bereiche                                                         │
//   │   Schriftlich  Gewichtung 2 · 67 %               [↑] [↓] [✎] [🗑] │
//   │   Mündlich     Gewichtung 1 · 33 %               [↑] [↓] [✎] [🗑] │
//   │ [+ Bereich hinzufügen]                                           │
//   └──────────────────────────────────────────────────────────────────┘
//
// Without tracks a hint stands in place of the rows. "Öffnen" goes to the
// subject's screen; "Nach oben" is disabled for the first subject, "Nach
// unten" for the last; renaming prompts, deleting asks first. `setSubject`
// updates the card in place: track rows are matched by id.
class SubjectCard : public QFrame {
    Q_OBJECT
public:
    SubjectCard(AppState& state, Router& router, std::int64_t classId, const SubjectWithTracks& subject, bool first,
        bool last, QWidget* parent = nullptr);

    // Answers whether the set or order of the track rows changed.
    bool setSubject(const SubjectWithTracks& subject, bool first, bool last);
    // The card's controls in Tab order, track rows included.
    QList<QWidget*> focusOrder() const;

private:
    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    Subject subject_;

    ElidedLabel* name_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* noTracks_ = nullptr;
    QPushButton* addTrack_ = nullptr;
    KeyedWidgets<TrackRow> rows_;
};

} // namespace kladdora
