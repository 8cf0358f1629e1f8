// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "l10n/app_localizations.h"

namespace kladdora {

// The German catalogue, the program's only one. Its locale name is "de".
class AppLocalizationsDe final : public AppLocalizations {
public:
    // Takes no locale, since the name passed to the base is fixed. The base forbids copying, so a
    // catalogue is passed on by reference or through the unique_ptr from lookupAppLocalizations.
    AppLocalizationsDe();

    // The overrides cover every pure virtual entry of the base. A new entry there needs one here
    // as well, or this class becomes abstract and neither of() nor lookupAppLocalizations
    // compiles.
    QString duplicateClassTitle(const QString& name) const override;
    QString deleteClassTitle(const QString& name) const override;
    QString classDeleted(const QString& name) const override;
    QString studentCount(int count) const override;
    QString deleteStudentTitle(const QString& name) const override;
    QString studentDeleted(const QString& name) const override;
    // Both parameters are strings, so the compiler does not notice a swap: weight first, then
    // share.
    QString weightShare(const QString& weight, const QString& share) const override;
    QString trackAverage(const QString& average) const override;
    // The same care applies to these two integers: graded first, then total.
    QString gradedCount(int graded, int total) const override;
    QString deleteSubjectTitle(const QString& name) const override;
    QString deleteTrackTitle(const QString& name) const override;
    QString subjectDeleted(const QString& name) const override;
    QString trackDeleted(const QString& name) const override;
    // Picks between two complete sentences, since number and verbs have to agree.
    QString participantsHidden(int count) const override;
    QString deleteExamTitle(const QString& name) const override;
    QString examDeleted(const QString& name) const override;
    QString invalidPoints(const QString& max) const override;
    QString absentCount(int count) const override;
    QString notGradedCount(int count) const override;
    // The one entry that translates its argument instead of inserting it into a text.
    QString checkpointKind(const QString& kind) const override;
    QString deleteCheckpointDescription(const QString& date) const override;
    QString restoreCheckpointDescription(const QString& date) const override;
    QString deletedAt(const QString& date) const override;
    QString newPreset() const override;
    QString deletePresetTitle(const QString& name) const override;
    QString importBackupDescription(const QString& date) const override;
    QString installedVersion(const QString& version) const override;
    QString databaseError(const QString& error) const override;
    QString errorMessage(const QString& message) const override;
    QString classReportTitle(const QString& name) const override;
    QString examReportTitle(const QString& name) const override;
    QString studentReportTitle(const QString& name) const override;
    QString createdOn(const QString& date) const override;
    // The column headings and the dialog texts below take no parameters and return constants.
    QString trackColumn() const override;
    QString examColumn() const override;
    QString dateColumn() const override;
    QString gradeColumn() const override;
    QString cancel() const override;
    QString deleteAction() const override;
    QString nameRequired() const override;
};

} // namespace kladdora
