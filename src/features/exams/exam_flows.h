// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the exam screen does with its exam. A flow that asks first (a
// question, the points prompt or the exam dialog over the window of
// `context`, the widget that started it) goes on only while `context` still
// exists once the answer is there; then it runs the repository operation as
// a guarded write: a failure shows its error notice and changes nothing else.

#include "data/database/rows.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace kladdora {

class AppState;
class Router;

// Switches `exam` to `mode` after asking: to direct grades ("Auf direkte
// Bewertung umstellen?", the grades from points stay), or to points ("Auf
// Punktebewertung umstellen?", with the total points asked for and the
// default preset's bounds as the key). The future is true when the exam was
// switched, false when the teacher declined, the input was no positive
// number or the write failed.
QFuture<bool> switchExamMode(QWidget* context, AppState& state, const Exam& exam, GradingMode mode);

// The exam dialog with `exam`, then saves its name and date (the time of
// day stays).
void editExam(QWidget* context, AppState& state, const Exam& exam);

// Asks "Prüfung „…“ löschen?" (destructive), deletes the exam with its grades
// and goes to `backTo`; the notice offers to take it back.
void deleteExam(QWidget* context, AppState& state, Router& router, const Exam& exam, const QString& backTo);

} // namespace kladdora
