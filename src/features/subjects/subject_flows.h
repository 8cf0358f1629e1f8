// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the subjects tab does with subjects and tracks. A flow that asks
// first (a text prompt, the track dialog or a delete question over the
// window of `context`, the widget that started it) goes on only when
// `context` still exists once the answer is there; then it runs the
// repository operation as a guarded write, without a notice on success
// (except a deletion, whose notice offers to take it back) and with an
// error notice on failure. The lists follow by themselves.

#include "data/database/rows.h"

#include <cstdint>

class QWidget;

namespace kladdora {

class AppState;
class Router;

// Asks for the name ("Fach hinzufügen") and adds the subject after the
// class's last one.
void addSubject(QWidget* context, AppState& state, std::int64_t classId);
// Asks for the new name ("Fach umbenennen"), starting from the current one.
void renameSubject(QWidget* context, AppState& state, const Subject& subject);
// Moves the subject one place up (step −1) or down (+1).
void moveSubject(QWidget* context, AppState& state, std::int64_t subjectId, int step);
// Asks „Fach „…“ löschen?“ (destructive) and deletes the subject with its
// tracks, exams, grades and term grades; the notice offers to take it back.
void deleteSubject(QWidget* context, AppState& state, const Subject& subject);

// Opens the track dialog and adds the track after the subject's last one.
void addTrack(QWidget* context, AppState& state, std::int64_t subjectId);
// Opens the track dialog on the track and stores the new name and weight.
void editTrack(QWidget* context, AppState& state, const Track& track);
// Moves the track one place up (step −1) or down (+1) within its subject.
void moveTrack(QWidget* context, AppState& state, std::int64_t trackId, int step);
// Asks „Bereich „…“ löschen?“ (destructive) and deletes the track with its
// exams and grades; the notice offers to take it back.
void deleteTrack(QWidget* context, AppState& state, const Track& track);

// "Neue Prüfung": the exam dialog with the track's next exam name and
// today's date, then creates the exam in the track and goes to it.
void createExam(QWidget* context, AppState& state, Router& router, std::int64_t classId, std::int64_t trackId);

} // namespace kladdora
