// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/repositories/subject_repository.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kladdora {

class AppState;
class ElidedLabel;

// One track of a subject card:
//
//     Schriftlich  Gewichtung 2 · 67 %                 [↑] [↓] [✎] [🗑]
//
// The share is the track's weight over the subject's total weight. "Nach
// oben" is disabled for the first track, "Nach unten" for the last;
// "Bearbeiten" opens the track dialog, "Löschen" asks first. `setTrack` updates
// the row in place.
class TrackRow : public QWidget {
    Q_OBJECT
public:
    TrackRow(AppState& state, const SubjectWithTracks& subject, const Track& track, bool first, bool last,
        QWidget* parent = nullptr);

    void setTrack(const SubjectWithTracks& subject, const Track& track, bool first, bool last);
    // The row's controls in Tab order.
    QList<QWidget*> focusOrder() const;

private:
    AppState& state_;
    Track track_;
    ElidedLabel* name_ = nullptr;
    QLabel* share_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace kladdora
