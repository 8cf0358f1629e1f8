// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/repositories/subject_repository.h"
#include "features/subjects/keyed_widgets.h"
#include "ui/widgets/first_frame.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kladdora {

class AppState;
class Router;
class SubjectCard;

// What the subjects tab shows once its list is there: the add button, and
// the cards in a scrolling column 12 px apart or the empty text. `setSubjects`
// updates it in place (cards matched by subject id). A list about to be
// shown for the first time makes the cards of its first window-full at once
// and the others right after that frame is painted.
class SubjectList : public QWidget {
    Q_OBJECT
public:
    SubjectList(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

    void setSubjects(const QList<SubjectWithTracks>& subjects);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Cards for the first `count` subjects of `subjects_`.
    void present(qsizetype count);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    QPushButton* add_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    KeyedWidgets<SubjectCard> cards_;
    QList<SubjectWithTracks> subjects_;
    FirstFrameRest rest_; // cards of `subjects_` still to be made
};

} // namespace kladdora
