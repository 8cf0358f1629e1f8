// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the students tab does with a class's students. Each flow that asks
// opens its dialog over `context` (the calling tab) and, on an answer, runs
// the repository operation as a guarded write: a failure shows its error
// notice and changes nothing else. After every awaited step a
// flow stops quietly when the calling screen has gone away.

#include "data/database/rows.h"

#include <QList>

#include <cstdint>

class QWidget;

namespace kladdora {

class AppState;

// "Schüler hinzufügen": the student dialog for a new student, then creates
// the student in the class.
void addStudent(QWidget* context, AppState& state, std::int64_t classId);

// The student dialog with `student`, then saves names, picture and seed.
void editStudent(QWidget* context, AppState& state, const Student& student);

// "Deaktivieren" / "Reaktivieren": no question, no notice.
void setStudentActive(QWidget* context, AppState& state, std::int64_t studentId, bool active);

// Asks "Vorname Nachname löschen?" (destructive: Enter cancels), then deletes
// the student with all their grades; the notice "Vorname Nachname gelöscht"
// offers to take it back.
void deleteStudent(QWidget* context, AppState& state, const Student& student);

// "Liste einfügen": the class-list dialog (`existing`: the class's students
// now), then creates every student read, each with a fresh avatar seed, in
// one transaction, and says how many were added.
void importClassList(QWidget* context, AppState& state, std::int64_t classId, const QList<Student>& existing);

} // namespace kladdora
