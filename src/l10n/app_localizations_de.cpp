// SPDX-License-Identifier: GPL-3.0-or-later
#include "l10n/app_localizations_de.h"

namespace kladdora {

using namespace Qt::StringLiterals;

namespace {

// The German cardinal rule: exactly 1 is "one", every other count "other".
bool isOne(int count)
{
    // Zero therefore takes the plural wording, as German expects.
    return count == 1;
}

// Integers as plain decimal digits, without grouping.
QString number(int value)
{
    // QString::number ignores the locale, so 1234 becomes "1234" and not "1.234".
    return QString::number(value);
}

} // namespace

// Messages are built by concatenation, never with QString::arg: a parameter
// such as a class name may itself contain "%1".

AppLocalizationsDe::AppLocalizationsDe()
    : AppLocalizations(QStringLiteral("de"))
{
}

// The name goes unchanged between German quotation marks: 8a gives „8a“ für das nächste Schuljahr
// kopieren.
QString AppLocalizationsDe::duplicateClassTitle(const QString& name) const
{
    return u"„"_s + name + u"“ für das nächste Schuljahr kopieren"_s;
}

QString AppLocalizationsDe::deleteClassTitle(const QString& name) const
{
    return u"Klasse „"_s + name + u"“ löschen?"_s;
}

QString AppLocalizationsDe::classDeleted(const QString& name) const
{
    return u"Klasse „"_s + name + u"“ gelöscht"_s;
}

QString AppLocalizationsDe::studentCount(int count) const
{
    // The noun is the same in singular and plural, so both branches follow one pattern: 1 gives "1
    // Schüler", 0 gives "0 Schüler".
    if (isOne(count))
        return QStringLiteral("1 Schüler");
    return number(count) + u" Schüler"_s;
}

QString AppLocalizationsDe::deleteStudentTitle(const QString& name) const
{
    return name + u" löschen?"_s;
}

QString AppLocalizationsDe::studentDeleted(const QString& name) const
{
    return name + u" gelöscht"_s;
}

QString AppLocalizationsDe::weightShare(const QString& weight, const QString& share) const
{
    // Adds no unit of its own: the percent sign has to arrive inside share. "2" and "67 %" give
    // "Gewichtung 2 · 67 %".
    return u"Gewichtung "_s + weight + u" · "_s + share;
}

QString AppLocalizationsDe::trackAverage(const QString& average) const
{
    return u"Ø "_s + average;
}

QString AppLocalizationsDe::gradedCount(int graded, int total) const
{
    // The part comes before the whole: 18 and 25 give "18 von 25 benotet". The numbers are not
    // compared with each other.
    return number(graded) + u" von "_s + number(total) + u" benotet"_s;
}

QString AppLocalizationsDe::deleteSubjectTitle(const QString& name) const
{
    return u"Fach „"_s + name + u"“ löschen?"_s;
}

QString AppLocalizationsDe::deleteTrackTitle(const QString& name) const
{
    return u"Bereich „"_s + name + u"“ löschen?"_s;
}

QString AppLocalizationsDe::subjectDeleted(const QString& name) const
{
    return u"Fach „"_s + name + u"“ gelöscht"_s;
}

QString AppLocalizationsDe::trackDeleted(const QString& name) const
{
    return u"Bereich „"_s + name + u"“ gelöscht"_s;
}

QString AppLocalizationsDe::participantsHidden(int count) const
{
    // Here the verbs change with the count as well (wurde/wird against wurden/werden), so each
    // form is a full sentence. An edit to one has to be carried over to the other.
    if (isOne(count))
        return QStringLiteral("1 Schüler wurde vor dieser Prüfung deaktiviert und wird nicht angezeigt.");
    return number(count) + u" Schüler wurden vor dieser Prüfung deaktiviert und werden nicht angezeigt."_s;
}

QString AppLocalizationsDe::deleteExamTitle(const QString& name) const
{
    return u"Prüfung „"_s + name + u"“ löschen?"_s;
}

QString AppLocalizationsDe::examDeleted(const QString& name) const
{
    return u"Prüfung „"_s + name + u"“ gelöscht"_s;
}

QString AppLocalizationsDe::invalidPoints(const QString& max) const
{
    // Only the upper limit is variable. The lower limit 0 and the half-point step are fixed in the
    // wording, so they have to change together with the rule for entering points. A max of "15"
    // gives "Erlaubt: 0 bis 15 in halben Punkten."
    return u"Ungültige Punkte. Erlaubt: 0 bis "_s + max + u" in halben Punkten."_s;
}

QString AppLocalizationsDe::absentCount(int count) const
{
    // The word after the number is not inflected, so 1 and 3 need no separate forms; the same
    // holds for notGradedCount.
    return number(count) + u" abwesend"_s;
}

QString AppLocalizationsDe::notGradedCount(int count) const
{
    return number(count) + u" nicht benotet"_s;
}

QString AppLocalizationsDe::checkpointKind(const QString& kind) const
{
    // The identifiers are compared exactly, including case: "manual" becomes "Manuell", while
    // "Manual" matches nothing and comes back as it is. Renaming an identifier where it is
    // produced has to be matched here, or the raw identifier appears as the label.
    if (kind == u"sessionStart"_s)
        return QStringLiteral("Sitzungsbeginn");
    if (kind == u"manual"_s)
        return QStringLiteral("Manuell");
    if (kind == u"beforeRestore"_s)
        return QStringLiteral("Vor Wiederherstellung");
    if (kind == u"beforeDelete"_s)
        return QStringLiteral("Vor Löschen");
    return kind;
}

QString AppLocalizationsDe::deleteCheckpointDescription(const QString& date) const
{
    // The date stands in mid-sentence after "vom", so it should be passed without a preposition or
    // closing punctuation.
    return u"Der Sicherungspunkt vom "_s + date + u" wird endgültig gelöscht."_s;
}

QString AppLocalizationsDe::restoreCheckpointDescription(const QString& date) const
{
    // The second sentence promises that the current state is saved as a checkpoint first. Whoever
    // changes how restoring works has to keep that promise or change this text.
    return u"Die Klasse wird auf den Stand vom "_s + date
        + u" zurückgesetzt. Der aktuelle Stand wird vorher als Sicherungspunkt gespeichert."_s;
}

QString AppLocalizationsDe::deletedAt(const QString& date) const
{
    return u"Gelöscht am "_s + date;
}

QString AppLocalizationsDe::newPreset() const
{
    return QStringLiteral("Neue Vorlage");
}

QString AppLocalizationsDe::deletePresetTitle(const QString& name) const
{
    return u"Vorlage „"_s + name + u"“ löschen?"_s;
}

QString AppLocalizationsDe::importBackupDescription(const QString& date) const
{
    // The folder name is written out in the text, so renaming the folder means editing this
    // sentence too.
    return u"Alle aktuellen Daten werden durch die Sicherung vom "_s + date
        + u" ersetzt. Die aktuellen Daten werden im Ordner „replaced“ aufbewahrt."_s;
}

QString AppLocalizationsDe::installedVersion(const QString& version) const
{
    return u"Installierte Version: "_s + version;
}

QString AppLocalizationsDe::databaseError(const QString& error) const
{
    // The description ends the text and no full stop is added, so its own punctuation is what the
    // reader sees.
    return u"Die Daten konnten nicht geöffnet werden: "_s + error;
}

QString AppLocalizationsDe::errorMessage(const QString& message) const
{
    return u"Fehler: "_s + message;
}

QString AppLocalizationsDe::classReportTitle(const QString& name) const
{
    // Report titles put the name after the heading without quotation marks, unlike the dialog
    // titles: 8a gives "Klassenübersicht 8a".
    return u"Klassenübersicht "_s + name;
}

QString AppLocalizationsDe::examReportTitle(const QString& name) const
{
    return u"Ergebnisliste "_s + name;
}

QString AppLocalizationsDe::studentReportTitle(const QString& name) const
{
    return u"Notenübersicht "_s + name;
}

QString AppLocalizationsDe::createdOn(const QString& date) const
{
    return u"Erstellt am "_s + date;
}

QString AppLocalizationsDe::trackColumn() const
{
    // The same word for a track as in deleteTrackTitle and trackDeleted; changing it in one place
    // would give one thing two names.
    return QStringLiteral("Bereich");
}

QString AppLocalizationsDe::examColumn() const
{
    return QStringLiteral("Prüfung");
}

QString AppLocalizationsDe::dateColumn() const
{
    return QStringLiteral("Datum");
}

QString AppLocalizationsDe::gradeColumn() const
{
    return QStringLiteral("Note");
}

QString AppLocalizationsDe::cancel() const
{
    return QStringLiteral("Abbrechen");
}

QString AppLocalizationsDe::deleteAction() const
{
    // Repeats the verb that ends the delete titles ("… löschen?"), so the button answers the
    // question above it.
    return QStringLiteral("Löschen");
}

QString AppLocalizationsDe::nameRequired() const
{
    return QStringLiteral("Bitte einen Namen eingeben.");
}

} // namespace kladdora
