// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's German texts with parameters, in one place. Screens and the
// report builder call the entries by name:
//
//   const auto& l10n = AppLocalizations::of();
//   label->setText(l10n.studentCount(students.size()));
//
// Text parameters are inserted exactly as passed (callers format dates,
// averages and weights themselves); integers are written as plain decimal
// numbers without grouping.

#include <QLocale>
#include <QString>

#include <memory>
#include <stdexcept>

namespace kladdora {

// Raised when a catalogue is requested for a language the program does not
// speak; the message names the locale.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const QLocale& locale);
    const QString& localeName() const { return localeName_; }

private:
    QString localeName_;
};

class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName);
    virtual ~AppLocalizations();

    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The catalogue of the running program (German, the only language).
    static const AppLocalizations& of();
    // Whether a catalogue exists for `locale`: exactly when its language is German.
    static bool isSupported(const QLocale& locale);

    // The canonical name of the catalogue's locale ("de").
    const QString& localeName() const { return localeName_; }

    // --- classes ---------------------------------------------------------
    // Title of the class dialog when a class is copied into the next school year.
    virtual QString duplicateClassTitle(const QString& name) const = 0;
    virtual QString deleteClassTitle(const QString& name) const = 0;
    // The notice after a deletion that offers to take it back.
    virtual QString classDeleted(const QString& name) const = 0;

    // --- students --------------------------------------------------------
    virtual QString studentCount(int count) const = 0;
    // `name`: the student's full name; written without quotes.
    virtual QString deleteStudentTitle(const QString& name) const = 0;
    // `name`: the student's full name; written without quotes.
    virtual QString studentDeleted(const QString& name) const = 0;

    // --- subjects and tracks ---------------------------------------------
    virtual QString weightShare(const QString& weight, const QString& share) const = 0;
    virtual QString trackAverage(const QString& average) const = 0;
    virtual QString gradedCount(int graded, int total) const = 0;
    virtual QString deleteSubjectTitle(const QString& name) const = 0;
    virtual QString deleteTrackTitle(const QString& name) const = 0;
    virtual QString subjectDeleted(const QString& name) const = 0;
    virtual QString trackDeleted(const QString& name) const = 0;

    // --- exams -----------------------------------------------------------
    virtual QString participantsHidden(int count) const = 0;
    virtual QString deleteExamTitle(const QString& name) const = 0;
    virtual QString examDeleted(const QString& name) const = 0;
    // `max`: the formatted maximum of points.
    virtual QString invalidPoints(const QString& max) const = 0;
    virtual QString absentCount(int count) const = 0;
    virtual QString notGradedCount(int count) const = 0;

    // --- checkpoints -----------------------------------------------------
    // The label of a checkpoint kind given by its identifier ("sessionStart",
    // "manual", "beforeRestore", "beforeDelete"); any other text comes back
    // unchanged.
    virtual QString checkpointKind(const QString& kind) const = 0;
    virtual QString deleteCheckpointDescription(const QString& date) const = 0;
    virtual QString restoreCheckpointDescription(const QString& date) const = 0;
    virtual QString deletedAt(const QString& date) const = 0;

    // --- settings --------------------------------------------------------
    virtual QString newPreset() const = 0;
    virtual QString deletePresetTitle(const QString& name) const = 0;
    virtual QString importBackupDescription(const QString& date) const = 0;
    virtual QString installedVersion(const QString& version) const = 0;

    // --- errors ----------------------------------------------------------
    // The data could not be opened; `error` is the error's description.
    virtual QString databaseError(const QString& error) const = 0;
    // A failed data view or write; `message` is the error's description.
    virtual QString errorMessage(const QString& message) const = 0;

    // --- reports ---------------------------------------------------------
    virtual QString classReportTitle(const QString& name) const = 0;
    virtual QString examReportTitle(const QString& name) const = 0;
    // `name`: first and last name joined by one blank.
    virtual QString studentReportTitle(const QString& name) const = 0;
    virtual QString createdOn(const QString& date) const = 0;
    virtual QString trackColumn() const = 0;
    virtual QString examColumn() const = 0;
    virtual QString dateColumn() const = 0;
    virtual QString gradeColumn() const = 0;

    // --- fixed texts of the shared dialogs -------------------------------
    // "Abbrechen": the button that closes a dialog without a result.
    virtual QString cancel() const = 0;
    // "Löschen": the confirm button of a delete confirmation.
    virtual QString deleteAction() const = 0;
    // "Bitte einen Namen eingeben.": a name field was left empty.
    virtual QString nameRequired() const = 0;

private:
    QString localeName_;
};

// A new catalogue for `locale` when its language is German; for any other
// locale throws UnsupportedLocaleError naming it.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

} // namespace kladdora
