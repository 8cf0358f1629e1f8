// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a class list: the names of a class's students as a teacher brings
// them in, pasted from a document or a spreadsheet, or in a file exported by
// the school office. Pure functions: text or bytes in, the lines as read out;
// nothing here touches the data.
//
// Each line names one student, in one of these forms:
//
//   Müller, Anna                 "Nachname, Vorname"
//   Anna Müller                  "Vorname Nachname": the first word is the
//   Jan van der Berg             first name, everything after it the last
//                                name
//   Müller<TAB>Anna<TAB>…        columns (tab, semicolon or comma): the last
//   Müller;Anna;7b               name first, then the first name; further
//                                columns are ignored
//
// The column separator is the same for the whole text: a tab when any line
// has one, else a semicolon when any line has one, else a comma. A line
// without the separator is read as one name in one of the first two forms.
// Cells may be quoted as in CSV ("Müller";"Anna", "" for a quote inside).
//
// The first line that is not empty is a header when one of its cells is a
// column title ("Nachname", "Familienname", "Name", "Vorname", "Rufname",
// "Schüler", …). It is not a student; when it names both a last-name and a
// first-name column ("Vorname;Nachname", "Nr;Name;Vorname;Geburtsdatum"),
// the following lines take the names from those columns.
//
// A leading list number ("1.", "12)", a first column "3") is left out.
// Names keep their hyphens, particles and umlauts; runs of white space
// inside a name become one blank. Empty lines are skipped. A line is refused,
// with the reason in German, when it gives only one name, when a column that
// should hold a name is empty, when a name holds digits, when a quote is
// left open, or when it contains characters that could not be read (control
// characters, or bytes a file's encoding does not define).

#include <QByteArray>
#include <QList>
#include <QString>

namespace kladdora {

// One line of a class list that is not empty, as it was read.
struct ClassListLine {
    enum class Kind {
        student, // a student's names
        header, // the column titles: no student
        refused, // not readable: `reason` says why
    };

    int number = 0; // 1-based, counting every line of the text
    QString text; // the line as it stands, without its line break
    Kind kind = Kind::refused;
    QString firstName; // of a student
    QString lastName;
    QString reason; // of a refused line

    bool operator==(const ClassListLine&) const = default;
};

struct ClassListReading {
    QList<ClassListLine> lines; // in the order of the text

    // The lines that are students, in order.
    QList<ClassListLine> students() const;
    qsizetype refusedCount() const;
};

// Reads a class list from text (pasted, or a decoded file).
ClassListReading readClassList(const QString& text);

// The text of a class-list file: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is dropped), UTF-16 when they start with its byte-order
// mark (as spreadsheets write "Unicode text"), else Windows-1252, the
// encoding of most school-office exports. Bytes that Windows-1252 leaves
// undefined become U+FFFD, so their lines are refused.
QString decodeClassListFile(const QByteArray& bytes);

// The rules above in short, for the teacher: shown beside the preview.
QString classListRules();

} // namespace kladdora
