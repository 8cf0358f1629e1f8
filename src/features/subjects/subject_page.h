// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/subjects/keyed_widgets.h"
#include "ui/widgets/screen_scaffold.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kladdora {

class AppState;
class Gradebook;
class Router;
class TrackSection;

// The shown subject: the scaffold with the subject's name, the class's name
// and the way back to the class; the subject's tracks as sections, 16 px
// apart in a scrolling column, or "Lege zuerst im Reiter „Fächer“ Bereiche
// an." without tracks. One page belongs to one subject; `setGradebook`
// brings it up to date in place.
//
// "Neue Prüfung" proposes the track's next exam name, asks with the exam
// dialog (dated today), creates the exam and opens it.
class SubjectPage : public ScreenScaffold {
    Q_OBJECT
public:
    SubjectPage(
        AppState& state, Router& router, std::int64_t classId, std::int64_t subjectId, QWidget* parent = nullptr);

    std::int64_t subjectId() const { return subjectId_; }
    void setGradebook(const Gradebook& book, const Subject& subject);

private:
    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t subjectId_;

    QPushButton* classButton_ = nullptr;
    QLabel* noTracks_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    KeyedWidgets<TrackSection> sections_;
};

} // namespace kladdora
