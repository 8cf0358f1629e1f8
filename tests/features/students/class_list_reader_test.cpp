// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/class_list_reader.h"
#include "testkit/qstring_printer.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

// The reasons are spelled out again here and compared in full through describe(), so a change of
// wording in the reader has to be repeated in these constants.
const QString onlyOneName = QStringLiteral("Nur ein Name: Vor- und Nachname werden gebraucht.");
const QString firstNameMissing = QStringLiteral("Der Vorname fehlt.");
const QString lastNameMissing = QStringLiteral("Der Nachname fehlt.");
const QString digits = QStringLiteral("Ein Name enthält Ziffern.");
const QString openQuote = QStringLiteral("Ein Anführungszeichen wird nicht geschlossen.");
// Expected both for bytes that could not be decoded and for control characters inside a line.
const QString unreadable = QStringLiteral("Die Zeile enthält Zeichen, die nicht gelesen werden können.");

// A reading as one line per entry: "2: Müller | Anna" (last | first),
// "1: Kopfzeile", "5: abgelehnt: <reason>".
QStringList describe(const ClassListReading& reading)
{
    QStringList out;
    for (const ClassListLine& line : reading.lines) {
        // Uses the number stored with the line, not its position in the reading. Skipped blank
        // lines therefore show up as gaps in the expected lists.
        const QString at = QString::number(line.number) + QStringLiteral(": ");
        // There is no default branch: a kind missing here would add no entry, and the comparison
        // in the test would come out one line short.
        switch (line.kind) {
        case ClassListLine::Kind::student:
            out << at + line.lastName + QStringLiteral(" | ") + line.firstName;
            break;
        case ClassListLine::Kind::header:
            out << at + QStringLiteral("Kopfzeile");
            break;
        case ClassListLine::Kind::refused:
            out << at + QStringLiteral("abgelehnt: ") + line.reason;
            break;
        }
    }
    return out;
}

// Adds no byte order mark, because the encoder is created without the flag that writes one. Tests
// that need a mark put it in front themselves. The conversion to bytes happens on return, while
// the encoder still exists.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// What a school office's program exports: a semicolon list with a header,
// more columns than the names, Windows line ends.
const QString officeExport = QStringLiteral("Nr.;Nachname;Vorname;Geburtsdatum;Klasse\r\n"
                                            "1;Bäcker;Jörg;03.05.2012;7b\r\n"
                                            "2;Müller-Lüdenscheidt;Anna-Lena;17.11.2011;7b\r\n"
                                            "3;Weiß;Özlem;01.02.2012;7b\r\n"
                                            "\r\n");
const QStringList officeExportRead {
    QStringLiteral("1: Kopfzeile"),
    QStringLiteral("2: Bäcker | Jörg"),
    QStringLiteral("3: Müller-Lüdenscheidt | Anna-Lena"),
    QStringLiteral("4: Weiß | Özlem"),
};

// Checks two steps for each encoding: decoding must give back the same text, and reading that text
// must give the same entries. A failure thus shows which step went wrong.
TEST(ClassListReader, FilesFromSchoolSoftwareReadTheSameInEveryEncoding)
{
    // Windows-1252 agrees with Latin-1 for every letter of these names.
    const struct {
        const char* encoding;
        QByteArray bytes;
    } files[] = {
        {"Windows-1252", encoded(QStringConverter::Latin1, officeExport)},
        {"UTF-8", encoded(QStringConverter::Utf8, officeExport)},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + encoded(QStringConverter::Utf8, officeExport)},
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE", 2) + encoded(QStringConverter::Utf16LE, officeExport)},
        {"UTF-16BE with BOM", QByteArray("\xFE\xFF", 2) + encoded(QStringConverter::Utf16BE, officeExport)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.encoding);
        const QString text = decodeClassListFile(file.bytes);
        // Decoding leaves the "\r\n" line ends alone and drops only a byte order mark. Line ends
        // are dealt with later, by readClassList().
        EXPECT_EQ(text, officeExport);
        EXPECT_EQ(describe(readClassList(text)), officeExportRead);
    }
}

// In the UTF-8 case the literal is split before its last "e", because "e" is a hexadecimal digit
// and would otherwise be taken into the escape before it.
TEST(ClassListReader, Windows1252BeyondLatin1)
{
    // The typographic marks of 0x80–0x9F, and bytes the code page leaves
    // undefined, which make their line unreadable.
    EXPECT_EQ(decodeClassListFile("\x80 \x84\x93 \x96 \x8A\x9A"), QStringLiteral("€ „“ – Šš"));
    // The byte 0x81 has no character in the code page and becomes U+FFFD, while the rest of the
    // word is decoded as usual.
    EXPECT_EQ(decodeClassListFile("M\xFCller\x81"), QStringLiteral("Müller\uFFFD"));
    // The damage stays on its own line: Ben is refused, but the line above him is still read.
    EXPECT_EQ(describe(readClassList(decodeClassListFile("M\xFCller;Anna\nM\x81ller;Ben\n"))),
        (QStringList {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: abgelehnt: ") + unreadable}));
    // Text that merely looks like UTF-8 stays UTF-8.
    EXPECT_EQ(decodeClassListFile("Gr\xC3\xBC\xC3\x9F"
                                  "e"),
        QStringLiteral("Grüße"));
    // Empty input gives empty text. A null and an empty QString compare equal, so this does not
    // tell which of the two is returned.
    EXPECT_EQ(decodeClassListFile({}), QString());
}

TEST(ClassListReader, LinesAsTeachersBringThem)
{
    // The way a line is separated decides how it is split. "Anna Lena Schulz" has only spaces, so
    // the first name is Anna and the last name Lena Schulz. "Müller ,  Anna  Lena" has a comma, so
    // everything after it is the first name, with the double space reduced to one. Columns without
    // a header are taken as last name first, and a header can turn that round.
    const struct {
        const char* what;
        QString text;
        // Expected output of describe(). An empty list means that no line gave an entry, as with
        // the text made only of blanks and line ends.
        QStringList read;
    } cases[] = {
        {"columns pasted from a spreadsheet, without a header", QStringLiteral("Müller\tAnna\n\nSchmidt\tLeon\t7b\n"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("3: Schmidt | Leon")}},
        {"first name first: everything after the first word is the last name",
            QStringLiteral("Jan van der Berg\nAnna-Lena Müller-Lüdenscheidt\n  Özlem   Yılmaz \nAnna Lena Schulz"),
            {QStringLiteral("1: van der Berg | Jan"), QStringLiteral("2: Müller-Lüdenscheidt | Anna-Lena"),
                QStringLiteral("3: Yılmaz | Özlem"), QStringLiteral("4: Lena Schulz | Anna")}},
        {"last name first, with a comma", QStringLiteral("van der Berg, Jan\nMüller ,  Anna  Lena\n"),
            {QStringLiteral("1: van der Berg | Jan"), QStringLiteral("2: Müller | Anna Lena")}},
        {"both forms in one paste", QStringLiteral("Müller, Anna\nJan van der Berg\n"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: van der Berg | Jan")}},
        {"a header with the first name first", QStringLiteral("Vorname;Nachname\nAnna;Müller\nJan;van der Berg\n"),
            {QStringLiteral("1: Kopfzeile"), QStringLiteral("2: Müller | Anna"),
                QStringLiteral("3: van der Berg | Jan")}},
        {"a header with \"Name\" for the last name and a tab list",
            QStringLiteral("Name\tVorname\tKlasse\nBerg\tJan\t5a\n"),
            {QStringLiteral("1: Kopfzeile"), QStringLiteral("2: Berg | Jan")}},
        {"a one-column header above names", QStringLiteral("Schüler:\nAnna Müller\n"),
            {QStringLiteral("1: Kopfzeile"), QStringLiteral("2: Müller | Anna")}},
        {"quoted cells as CSV writes them",
            QStringLiteral("\"Nachname\";\"Vorname\"\n\"O\"\"Neill\";\"Liam\"\n\"Berg; van der\";\"Jan\"\n"),
            {QStringLiteral("1: Kopfzeile"), QStringLiteral("2: O\"Neill | Liam"),
                QStringLiteral("3: Berg; van der | Jan")}},
        {"numbered lists", QStringLiteral("1. Anna Müller\n2) Jan van der Berg\n3\tSchmidt\tLeon\n"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: van der Berg | Jan"),
                QStringLiteral("3: Schmidt | Leon")}},
        {"old Mac line ends", QStringLiteral("Anna Müller\rJan Berg\r"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: Berg | Jan")}},
        {"empty", QStringLiteral(" \n\t\n\r\n"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text is read on its own, so a header or separator found in one case has no effect
        // on the next.
        EXPECT_EQ(describe(readClassList(c.text)), c.read);
    }
}

TEST(ClassListReader, RefusedLinesSayWhy)
{
    // The reason depends on what is known about the columns. "Schmidt;" without a header only
    // shows that one name is there. Under "Nachname;Vorname;Klasse" the line "Müller;;7b" is known
    // to lack the first name, and ";Leon;7b" the last name.
    const struct {
        const char* what;
        QString text;
        QStringList read;
    } cases[] = {
        {"one name only", QStringLiteral("Anna Müller\nLeon\n  Müller, \n"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: abgelehnt: ") + onlyOneName,
                QStringLiteral("3: abgelehnt: ") + onlyOneName}},
        {"one name in a column list", QStringLiteral("Müller;Anna\nSchmidt;\n;Leon\n"),
            {QStringLiteral("1: Müller | Anna"), QStringLiteral("2: abgelehnt: ") + onlyOneName,
                QStringLiteral("3: abgelehnt: ") + onlyOneName}},
        {"an empty column the header names", QStringLiteral("Nachname;Vorname;Klasse\nMüller;;7b\n;Leon;7b\n"),
            {QStringLiteral("1: Kopfzeile"), QStringLiteral("2: abgelehnt: ") + firstNameMissing,
                QStringLiteral("3: abgelehnt: ") + lastNameMissing}},
        {"digits where a name belongs", QStringLiteral("12.03.2012;Anna\nR2 D2\n"),
            {QStringLiteral("1: abgelehnt: ") + digits, QStringLiteral("2: abgelehnt: ") + digits}},
        {"a quote left open", QStringLiteral("\"Müller;Anna\n"), {QStringLiteral("1: abgelehnt: ") + openQuote}},
        {"control characters", QStringLiteral("Anna\x01 Müller\n"), {QStringLiteral("1: abgelehnt: ") + unreadable}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The readable lines in these texts are expected too: a refusal does not stop the reading
        // of the other lines.
        EXPECT_EQ(describe(readClassList(c.text)), c.read);
    }
}

// The original text is kept beside the names taken from it. Outer and double spaces survive in
// `text`, although the first name comes out as plain "Anna".
TEST(ClassListReader, LinesKeepTheirText)
{
    const ClassListReading reading = readClassList(QStringLiteral("\n  Anna  Müller \r\nLeon"));
    // Asserted, not merely expected, because the lines below index both entries.
    ASSERT_EQ(reading.lines.size(), 2);
    // The empty first line is counted, so the first entry is number 2.
    EXPECT_EQ(reading.lines[0].number, 2);
    // The carriage return belongs to the line end and is not part of the kept text, but the
    // trailing space is.
    EXPECT_EQ(reading.lines[0].text, QStringLiteral("  Anna  Müller "));
    // The last line needs no line end to be read.
    EXPECT_EQ(reading.lines[1].text, QStringLiteral("Leon"));
    // "Leon" is one of the lines but not one of the students, because a refused line does not
    // reach students().
    ASSERT_EQ(reading.students().size(), 1);
    EXPECT_EQ(reading.students().first().firstName, QStringLiteral("Anna"));
    EXPECT_EQ(reading.refusedCount(), 1);
}

} // namespace
} // namespace kladdora
