// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The three ways a school class goes through the class dialog. Each opens the
// dialog over `context` (the calling screen), and on a confirmed result runs
// the repository operation as a guarded write (a failure shows the error
// notice and changes nothing else). After every awaited step the flow stops
// quietly when the calling screen has gone away.

#include "data/database/rows.h"

#include <QDate>

class QWidget;

namespace kladdora {

class AppState;
class ClassDialog;

class Router;

// A new class: creates it with the chosen name and start year (the second
// half-year starts on the default day) and goes to it. Returns the opened
// dialog, which deletes itself when it closes.
ClassDialog* createClass(QWidget* context, AppState& state, Router& router, const QDate& today = QDate::currentDate());

// Saves name, start year and second half-year start of `schoolClass`; stays
// where it is.
ClassDialog* editClass(
    QWidget* context, AppState& state, const SchoolClass& schoolClass, const QDate& today = QDate::currentDate());

// Copies `source` (active students, subjects and tracks) into a new class
// with the chosen name and start year, tells so and goes to the copy.
ClassDialog* duplicateClass(QWidget* context, AppState& state, Router& router, const SchoolClass& source,
    const QDate& today = QDate::currentDate());

} // namespace kladdora
