// SPDX-License-Identifier: GPL-3.0-or-later
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_de.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kladdora {
namespace {

// One row of the table below: a call on the catalogue and the exact text it has to give. The call
// takes the abstract catalogue, so it reaches the German text through the same interface that the
// program uses.
struct MessageCase {
    // Becomes the last part of the test's name. It must be unique within the table and consist of
    // letters, digits and underscores, or gtest refuses the suite.
    const char* name;
    std::function<QString(const AppLocalizations&)> render;
    // Compared in full, so spaces, quotation marks and the final full stop count too.
    QString expected;
};

// gtest finds this function through the namespace of its argument, so it has to stay next to
// MessageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no state of its own; the row arrives through GetParam().
class GermanMessageTest : public testing::TestWithParam<MessageCase> { };

// Runs once for each row of the table. A new message needs a new row there and no further test
// code.
TEST_P(GermanMessageTest, ReadsAsWritten)
{
    // A catalogue can be made directly, without a locale lookup, so these cases fail for wrong
    // texts and not for a wrong lookup.
    const AppLocalizationsDe german;
    EXPECT_EQ(GetParam().render(german), GetParam().expected);
}

using L = const AppLocalizations&;
// Lives at namespace scope, so the lambdas in the table can read it without capturing anything.
// That also holds when they run, long after the table was built.
const QString kName = QStringLiteral("5a");

// The name given at the end of each row's test is its own name, as in
// "Catalogue/GermanMessageTest.ReadsAsWritten/studentCount0". Numbers are written as plain digits:
// 12345 stays "12345", without the German grouping "12.345". For hidden participants 1 takes
// "wurde" and "wird", while 0 and 2 take "wurden" and "werden". The kinds of checkpoint are
// matched exactly and with their case: "manual" becomes "Manuell", but "Manual" comes back as it
// is. An empty error text still leaves "Fehler: " with its trailing space.
INSTANTIATE_TEST_SUITE_P(Catalogue, GermanMessageTest,
    testing::Values(MessageCase {"duplicateClassTitle", [](L l) { return l.duplicateClassTitle(kName); },
                        QStringLiteral("„5a“ für das nächste Schuljahr kopieren")},
        MessageCase {
            "deleteClassTitle", [](L l) { return l.deleteClassTitle(kName); }, QStringLiteral("Klasse „5a“ löschen?")},
        // Plural: 1 spells the number itself, 0 and everything else take "other".
        MessageCase {"studentCount0", [](L l) { return l.studentCount(0); }, QStringLiteral("0 Schüler")},
        MessageCase {"studentCount1", [](L l) { return l.studentCount(1); }, QStringLiteral("1 Schüler")},
        MessageCase {"studentCount27", [](L l) { return l.studentCount(27); }, QStringLiteral("27 Schüler")},
        MessageCase {
            "studentCountNoGrouping", [](L l) { return l.studentCount(12345); }, QStringLiteral("12345 Schüler")},
        // Unlike the other delete titles: no quotes around the name.
        MessageCase {"deleteStudentTitle", [](L l) { return l.deleteStudentTitle(QStringLiteral("Anna Berg")); },
            QStringLiteral("Anna Berg löschen?")},
        MessageCase {"weightShare", [](L l) { return l.weightShare(QStringLiteral("2"), QStringLiteral("40 %")); },
            QStringLiteral("Gewichtung 2 · 40 %")},
        MessageCase {
            "trackAverage", [](L l) { return l.trackAverage(QStringLiteral("2,3")); }, QStringLiteral("Ø 2,3")},
        MessageCase {"gradedCount", [](L l) { return l.gradedCount(12, 27); }, QStringLiteral("12 von 27 benotet")},
        MessageCase {"gradedCountZero", [](L l) { return l.gradedCount(0, 0); }, QStringLiteral("0 von 0 benotet")},
        MessageCase {"deleteSubjectTitle", [](L l) { return l.deleteSubjectTitle(QStringLiteral("Mathe")); },
            QStringLiteral("Fach „Mathe“ löschen?")},
        MessageCase {"deleteTrackTitle", [](L l) { return l.deleteTrackTitle(QStringLiteral("Mündlich")); },
            QStringLiteral("Bereich „Mündlich“ löschen?")},
        // The notices after a deletion: the student again without quotes.
        MessageCase {"studentDeleted", [](L l) { return l.studentDeleted(QStringLiteral("Lea Adler")); },
            QStringLiteral("Lea Adler gelöscht")},
        MessageCase {"examDeleted", [](L l) { return l.examDeleted(QStringLiteral("Test 1")); },
            QStringLiteral("Prüfung „Test 1“ gelöscht")},
        MessageCase {"trackDeleted", [](L l) { return l.trackDeleted(QStringLiteral("Mündlich")); },
            QStringLiteral("Bereich „Mündlich“ gelöscht")},
        MessageCase {"subjectDeleted", [](L l) { return l.subjectDeleted(QStringLiteral("Mathe")); },
            QStringLiteral("Fach „Mathe“ gelöscht")},
        MessageCase {"classDeleted", [](L l) { return l.classDeleted(QStringLiteral("7b")); },
            QStringLiteral("Klasse „7b“ gelöscht")},
        MessageCase {"participantsHidden1", [](L l) { return l.participantsHidden(1); },
            QStringLiteral("1 Schüler wurde vor dieser Prüfung deaktiviert und wird nicht angezeigt.")},
        MessageCase {"participantsHidden2", [](L l) { return l.participantsHidden(2); },
            QStringLiteral("2 Schüler wurden vor dieser Prüfung deaktiviert und werden nicht angezeigt.")},
        MessageCase {"participantsHidden0", [](L l) { return l.participantsHidden(0); },
            QStringLiteral("0 Schüler wurden vor dieser Prüfung deaktiviert und werden nicht angezeigt.")},
        MessageCase {"deleteExamTitle", [](L l) { return l.deleteExamTitle(QStringLiteral("Test 1")); },
            QStringLiteral("Prüfung „Test 1“ löschen?")},
        MessageCase {"invalidPoints", [](L l) { return l.invalidPoints(QStringLiteral("22,5")); },
            QStringLiteral("Ungültige Punkte. Erlaubt: 0 bis 22,5 in halben Punkten.")},
        MessageCase {"absentCount", [](L l) { return l.absentCount(3); }, QStringLiteral("3 abwesend")},
        MessageCase {"notGradedCount", [](L l) { return l.notGradedCount(0); }, QStringLiteral("0 nicht benotet")},
        MessageCase {"checkpointKindSessionStart", [](L l) { return l.checkpointKind(QStringLiteral("sessionStart")); },
            QStringLiteral("Sitzungsbeginn")},
        MessageCase {"checkpointKindManual", [](L l) { return l.checkpointKind(QStringLiteral("manual")); },
            QStringLiteral("Manuell")},
        MessageCase {"checkpointKindBeforeRestore",
            [](L l) { return l.checkpointKind(QStringLiteral("beforeRestore")); },
            QStringLiteral("Vor Wiederherstellung")},
        MessageCase {"checkpointKindBeforeDelete", [](L l) { return l.checkpointKind(QStringLiteral("beforeDelete")); },
            QStringLiteral("Vor Löschen")},
        // Anything else comes back unchanged, also near misses and the empty text.
        MessageCase {"checkpointKindOther", [](L l) { return l.checkpointKind(QStringLiteral("nightly")); },
            QStringLiteral("nightly")},
        MessageCase {"checkpointKindCase", [](L l) { return l.checkpointKind(QStringLiteral("Manual")); },
            QStringLiteral("Manual")},
        MessageCase {"checkpointKindEmpty", [](L l) { return l.checkpointKind(QString()); }, QString()},
        MessageCase {"deleteCheckpointDescription",
            [](L l) { return l.deleteCheckpointDescription(QStringLiteral("03.02.2025, 14:05")); },
            QStringLiteral("Der Sicherungspunkt vom 03.02.2025, 14:05 wird endgültig gelöscht.")},
        MessageCase {"restoreCheckpointDescription",
            [](L l) { return l.restoreCheckpointDescription(QStringLiteral("03.02.2025, 14:05")); },
            QStringLiteral("Die Klasse wird auf den Stand vom 03.02.2025, 14:05 zurückgesetzt. Der aktuelle Stand "
                           "wird vorher als Sicherungspunkt gespeichert.")},
        MessageCase {"deletedAt", [](L l) { return l.deletedAt(QStringLiteral("01.03.2025")); },
            QStringLiteral("Gelöscht am 01.03.2025")},
        MessageCase {"newPreset", [](L l) { return l.newPreset(); }, QStringLiteral("Neue Vorlage")},
        MessageCase {"deletePresetTitle", [](L l) { return l.deletePresetTitle(QStringLiteral("Standard")); },
            QStringLiteral("Vorlage „Standard“ löschen?")},
        MessageCase {"importBackupDescription",
            [](L l) { return l.importBackupDescription(QStringLiteral("01.03.2025")); },
            QStringLiteral("Alle aktuellen Daten werden durch die Sicherung vom 01.03.2025 ersetzt. Die aktuellen "
                           "Daten werden im Ordner „replaced“ aufbewahrt.")},
        MessageCase {"installedVersion", [](L l) { return l.installedVersion(QStringLiteral("1.2.0")); },
            QStringLiteral("Installierte Version: 1.2.0")},
        MessageCase {"databaseError", [](L l) { return l.databaseError(QStringLiteral("file is not a database")); },
            QStringLiteral("Die Daten konnten nicht geöffnet werden: file is not a database")},
        MessageCase {"errorMessage", [](L l) { return l.errorMessage(QStringLiteral("Database is not open")); },
            QStringLiteral("Fehler: Database is not open")},
        MessageCase {"errorMessageEmpty", [](L l) { return l.errorMessage(QString()); }, QStringLiteral("Fehler: ")},
        MessageCase {
            "classReportTitle", [](L l) { return l.classReportTitle(kName); }, QStringLiteral("Klassenübersicht 5a")},
        MessageCase {"examReportTitle", [](L l) { return l.examReportTitle(QStringLiteral("Test 1")); },
            QStringLiteral("Ergebnisliste Test 1")},
        MessageCase {"studentReportTitle", [](L l) { return l.studentReportTitle(QStringLiteral("Anna Berg")); },
            QStringLiteral("Notenübersicht Anna Berg")},
        MessageCase {"createdOn", [](L l) { return l.createdOn(QStringLiteral("01.03.2025")); },
            QStringLiteral("Erstellt am 01.03.2025")},
        MessageCase {"trackColumn", [](L l) { return l.trackColumn(); }, QStringLiteral("Bereich")},
        MessageCase {"examColumn", [](L l) { return l.examColumn(); }, QStringLiteral("Prüfung")},
        MessageCase {"dateColumn", [](L l) { return l.dateColumn(); }, QStringLiteral("Datum")},
        MessageCase {"gradeColumn", [](L l) { return l.gradeColumn(); }, QStringLiteral("Note")},
        MessageCase {"cancel", [](L l) { return l.cancel(); }, QStringLiteral("Abbrechen")},
        MessageCase {"deleteAction", [](L l) { return l.deleteAction(); }, QStringLiteral("Löschen")},
        MessageCase {
            "nameRequired", [](L l) { return l.nameRequired(); }, QStringLiteral("Bitte einen Namen eingeben.")}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Parameters are inserted as they are: no trimming, no escaping, and
// placeholder-like text in a parameter stays literal.
TEST(GermanMessages, InsertParametersVerbatim)
{
    const AppLocalizationsDe german;
    // The name brings its own spaces and quotation marks. Both stay, so the quotes end up nested
    // and a space stands before the closing pair.
    EXPECT_EQ(german.deleteClassTitle(QStringLiteral(" %1 „x“ ")), QStringLiteral("Klasse „ %1 „x“ “ löschen?"));
    // The order of replacement matters here. Replacing one after the other would turn "Gewichtung
    // %1 · %2" into "Gewichtung %2 · %2" and then into "Gewichtung %1 · %1". Both values have to
    // go in at once, which gives "Gewichtung %2 · %1".
    EXPECT_EQ(german.weightShare(QStringLiteral("%2"), QStringLiteral("%1")), QStringLiteral("Gewichtung %2 · %1"));
    // Markup is passed through as text. Whether it is shown as tags or as formatting is decided by
    // the widget that displays the message, not by the catalogue.
    EXPECT_EQ(german.errorMessage(QStringLiteral("<b>50%</b>")), QStringLiteral("Fehler: <b>50%</b>"));
    // An empty name is no special case: the space that follows the name in the sentence is left at
    // the front.
    EXPECT_EQ(german.deleteStudentTitle(QString()), QStringLiteral(" löschen?"));
    // Negative counts are neither rejected nor clamped. The number is written with its sign in
    // front of the plural form.
    EXPECT_EQ(german.studentCount(-1), QStringLiteral("-1 Schüler"));
}

// The language decides and the region does not: every German locale in the list gets the one
// German catalogue.
TEST(CatalogueLookup, GermanLocalesGetTheGermanCatalogue)
{
    // Covers the bare language, names with an underscore and one with a hyphen, since locale names
    // come in both spellings.
    for (const char* name : {"de", "de_DE", "de_AT", "de_CH", "de-LU"}) {
        SCOPED_TRACE(name);
        const QLocale locale(QString::fromLatin1(name));
        // The check and the lookup are tested with the same locale because they have to agree: a
        // supported locale must not make the lookup throw.
        EXPECT_TRUE(AppLocalizations::isSupported(locale));
        const auto catalogue = lookupAppLocalizations(locale);
        ASSERT_NE(catalogue, nullptr);
        // The lookup returns the abstract type, so the cast is what shows which catalogue is
        // behind it.
        EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(catalogue.get()), nullptr);
        // The catalogue names its own language and not the locale that was asked for: "de_AT"
        // still gives "de".
        EXPECT_EQ(catalogue->localeName(), QStringLiteral("de"));
        EXPECT_EQ(catalogue->studentCount(1), QStringLiteral("1 Schüler"));
    }
    // Built from language and region constants instead of a name, so the answer does not hang on
    // how a name is parsed.
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::German, QLocale::Belgium)));
}

// There is no fallback language. An unsupported locale is an error that the caller has to handle,
// and it says which locale was asked for.
TEST(CatalogueLookup, OtherLocalesFailNamingTheLocale)
{
    // Low German is the near miss: its region is Germany, but it is a language of its own with the
    // code "nds". The C locale stands for a machine with no language set.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::French, QLocale::France), QLocale(QLocale::LowGerman, QLocale::Germany), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Asking first is the way to avoid the exception: the check answers false and does not
        // throw.
        EXPECT_FALSE(AppLocalizations::isSupported(locale));
        try {
            lookupAppLocalizations(locale);
            // Reached when the lookup returns instead of throwing. It records the failure without
            // leaving the test, so the remaining locales are still tried. An exception of another
            // type is not caught below and fails the test through gtest.
            ADD_FAILURE() << "no error for " << locale.name().toStdString();
        } catch (const UnsupportedLocaleError& e) {
            // The error keeps the locale's name as a value of its own, so a caller need not take
            // it out of the message.
            EXPECT_EQ(e.localeName(), locale.name());
            // The quotation marks are part of the search. The C locale is named "C", and that
            // letter alone could turn up anywhere in a message, whereas "C" in quotes has to be
            // the name. English is looked for as "en_US" in the same way.
            EXPECT_NE(std::string(e.what()).find('"' + locale.name().toStdString() + '"'), std::string::npos)
                << e.what();
        }
    }
}

// The program asks for its catalogue without giving a locale, so the machine's language plays no
// part in this call.
TEST(CatalogueLookup, TheProgramsCatalogueIsGerman)
{
    const AppLocalizations& catalogue = AppLocalizations::of();
    // Compares addresses: both calls return the same object, not two equal ones.
    EXPECT_EQ(&catalogue, &AppLocalizations::of());
    EXPECT_EQ(catalogue.localeName(), QStringLiteral("de"));
    // One message with a parameter shows that the shared catalogue really yields German texts and
    // not just the right locale name.
    EXPECT_EQ(catalogue.errorMessage(QStringLiteral("x")), QStringLiteral("Fehler: x"));
}

} // namespace
} // namespace kladdora
