// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/repositories/subject_repository.h"

#include <QWidget>

#include <cstdint>

namespace kladdora {

class AppState;
class AsyncView;
class Router;

// The "Fächer" tab of a class screen: "Fach hinzufügen" at the top right
// and below it the class's subjects as cards (SubjectCard), in their stored
// order, or "Noch keine Fächer in dieser Klasse.".
//
// It follows the class's subject list: every write shows at once, in place.
// Cards are made and removed only when subjects come and go, and a move
// only moves them, so the focus and the scroll position survive every
// write; Tab follows the order shown.
class SubjectsTab : public QWidget {
    Q_OBJECT
public:
    SubjectsTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent = nullptr);

    std::int64_t classId() const { return classId_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build(const QList<SubjectWithTracks>& subjects, QWidget* current);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    AsyncView* view_ = nullptr;
    bool watching_ = false;
};

} // namespace kladdora
