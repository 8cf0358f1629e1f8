// SPDX-License-Identifier: GPL-3.0-or-later
// Class-list files as the class-list import reads them: the bytes are
// decoded as a file's and read line by line. Every line that is not empty is
// there once, with its number and text; a student has both names, neither
// with digits or around blanks. Written back as a semicolon list under a
// header, with every name quoted, the students read back the same.
#include "domain/text_lines.h"
#include "features/students/class_list_reader.h"
#include "fuzz_support.h"

using namespace kladdora;

namespace {

bool tidy(const QString& name)
{
    if (name.isEmpty() || name != name.simplified())
        return false;
    for (const QChar c : name) {
        if (c.isDigit())
            return false;
    }
    return true;
}

QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = decodeClassListFile(fuzz::bytesOf(data, size));
    const ClassListReading reading = readClassList(text);

    const QStringList lines = splitLines(text);
    qsizetype filled = 0;
    for (const QString& line : lines)
        filled += line.trimmed().isEmpty() ? 0 : 1;
    FUZZ_CHECK(reading.lines.size() == filled);
    int previous = 0;
    for (const ClassListLine& line : reading.lines) {
        FUZZ_CHECK(line.number > previous && line.number <= lines.size());
        FUZZ_CHECK(line.text == lines.at(line.number - 1));
        previous = line.number;
        if (line.kind == ClassListLine::Kind::student)
            FUZZ_CHECK(tidy(line.firstName) && tidy(line.lastName));
        if (line.kind == ClassListLine::Kind::refused)
            FUZZ_CHECK(!line.reason.isEmpty());
    }

    const QList<ClassListLine> students = reading.students();
    QString written = QStringLiteral("Nachname;Vorname\n");
    for (const ClassListLine& student : students)
        written += quoted(student.lastName) + QLatin1Char(';') + quoted(student.firstName) + QLatin1Char('\n');
    const QList<ClassListLine> again = readClassList(written).students();
    FUZZ_CHECK(again.size() == students.size());
    for (qsizetype i = 0; i < again.size() && i < students.size(); ++i) {
        FUZZ_CHECK(again[i].lastName == students[i].lastName);
        FUZZ_CHECK(again[i].firstName == students[i].firstName);
    }
    return 0;
}
