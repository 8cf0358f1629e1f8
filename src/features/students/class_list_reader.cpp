// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/class_list_reader.h"

#include "domain/text_lines.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace kladdora {

namespace {

// Turns a class list into one entry per line that is not blank: a student, a header or a refusal
// with its reason. File bytes first become text in decodeClassListFile. readClassList then picks
// one separator for the whole text, looks for a header in the first line that has content, and
// passes the other lines to readLine, which ends in named or refused. Refused lines stay in the
// result, so a caller can show them and hold back until they are corrected.
const QString onlyOneName = QStringLiteral("Nur ein Name: Vor- und Nachname werden gebraucht.");
const QString firstNameMissing = QStringLiteral("Der Vorname fehlt.");
const QString lastNameMissing = QStringLiteral("Der Nachname fehlt.");
const QString digitsInName = QStringLiteral("Ein Name enthält Ziffern.");
const QString openQuote = QStringLiteral("Ein Anführungszeichen wird nicht geschlossen.");
const QString unreadable = QStringLiteral("Die Zeile enthält Zeichen, die nicht gelesen werden können.");

// The column separator of the whole text; none when no line has one.
std::optional<QChar> separatorOf(const QStringList& lines)
{
    // The order is the priority, and one line is enough to decide for all. With "Müller;Anna" and
    // "Berg, Jan" the semicolon wins; the second line is then a single cell, which readName splits
    // at its comma.
    for (const QChar candidate : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        for (const QString& line : lines) {
            if (line.contains(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

// The cells of a line as CSV has them: a cell that starts with a quote (after
// blanks) runs to the closing quote, "" standing for a quote inside it; text
// after the closing quote up to the separator belongs to the cell as well.
// None when a quote is left open.
std::optional<QStringList> splitCells(const QString& line, std::optional<QChar> separator)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    // With a semicolon as separator, "a ""b""";c gives the cells a "b" and c: each doubled quote
    // adds one quote, the single one after them closes the cell.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                cell += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            // Only blanks came before this quote, and they go. A quote after other text, as in
            // Anna "Anni", opens nothing and is kept as a character.
            cell.clear();
            quoted = true;
        } else if (separator && c == *separator) {
            cells.append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // No separator follows the last cell, so it is added here. A line therefore gives at least one
    // cell, and "Müller;" gives two, the second empty.
    cells.append(cell);
    for (QString& each : cells)
        each = each.simplified();
    return cells;
}

// A cell or word that only numbers a list: "3", "12.", "7)".
bool isListNumber(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // "12." has two digits and the rest ".", so it numbers a list; "2024" has too many digits and
    // "3a" leaves "a", so both stay.
    if (digits == 0 || digits > 3)
        return false;
    const QString rest = text.mid(digits);
    return rest.isEmpty() || rest == QLatin1String(".") || rest == QLatin1String(")");
}

// student stands for a column with the whole name in it: it marks a header but gives no separate
// columns.
enum class Title { none, lastName, firstName, student };

// What a header cell names.
Title titleOf(QString cell)
{
    cell = cell.toLower();
    while (cell.endsWith(QLatin1Char(':')) || cell.endsWith(QLatin1Char('.')))
        cell.chop(1);
    if (cell == QLatin1String("nachname") || cell == QLatin1String("familienname") || cell == QLatin1String("zuname")
        || cell == QLatin1String("name"))
        return Title::lastName;
    if (cell == QLatin1String("vorname") || cell == QLatin1String("vornamen") || cell == QLatin1String("rufname"))
        return Title::firstName;
    if (cell == QStringLiteral("schüler") || cell == QStringLiteral("schülerin") || cell == QStringLiteral("schüler/in")
        || cell == QStringLiteral("schüler/-in") || cell == QStringLiteral("schülername")
        || cell == QStringLiteral("nachname, vorname") || cell == QStringLiteral("vorname nachname"))
        return Title::student;
    return Title::none;
}

// Where a header says the names are.
struct Columns {
    // -1 means not found. Unless both are found, readLine ignores the header's columns and goes by
    // position.
    qsizetype lastName = -1;
    qsizetype firstName = -1;
    bool known() const { return lastName >= 0 && firstName >= 0; }
};

// The header's columns, or none when the cells are no header.
std::optional<Columns> headerColumns(const QStringList& cells)
{
    Columns columns;
    bool header = false;
    // Name, Nachname, Vorname set lastName to 0, then to 1, and firstName to 2. Nachname, Name
    // leaves lastName at 0.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        switch (titleOf(cells[i])) {
        case Title::lastName:
            // "Nachname" wins over a plain "Name" before it.
            if (columns.lastName < 0 || cells[i].compare(QLatin1String("name"), Qt::CaseInsensitive) != 0)
                columns.lastName = i;
            header = true;
            break;
        case Title::firstName:
            if (columns.firstName < 0)
                columns.firstName = i;
            header = true;
            break;
        case Title::student:
            header = true;
            break;
        case Title::none:
            break;
        }
    }
    // One known title makes the line a header, so the columns returned may be incomplete.
    if (!header)
        return std::nullopt;
    return columns;
}

// The replacement character is what decoding leaves for bytes it cannot read, so a decoding
// failure shows up as a refusal of the line it is in.
bool hasUnreadable(const QString& text)
{
    for (const QChar c : text) {
        // A tab separates columns; other control characters are no text.
        if (c == QChar::ReplacementCharacter || (c.category() == QChar::Other_Control && c != QLatin1Char('\t')))
            return true;
    }
    return false;
}

bool hasDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

ClassListLine refused(ClassListLine line, const QString& reason)
{
    line.kind = ClassListLine::Kind::refused;
    line.reason = reason;
    return line;
}

// Checks the two names and makes the line a student's.
ClassListLine named(ClassListLine line, const QString& lastName, const QString& firstName)
{
    // Both names missing has to be tested first, or the next test would report only the last name.
    if (lastName.isEmpty() && firstName.isEmpty())
        return refused(std::move(line), onlyOneName);
    if (lastName.isEmpty())
        return refused(std::move(line), lastNameMissing);
    if (firstName.isEmpty())
        return refused(std::move(line), firstNameMissing);
    if (hasDigits(lastName) || hasDigits(firstName))
        return refused(std::move(line), digitsInName);
    line.kind = ClassListLine::Kind::student;
    line.lastName = lastName;
    line.firstName = firstName;
    return line;
}

// One name in one cell: "Nachname, Vorname" or "Vorname Nachname".
ClassListLine readName(ClassListLine line, const QString& cell)
{
    const qsizetype comma = cell.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // A comma was found, so there are at least two parts; further ones are not read.
        const QStringList parts = cell.split(QLatin1Char(','));
        return named(std::move(line), parts[0].simplified(), parts[1].simplified());
    }
    QStringList words = cell.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "3. Jan van der Berg" loses "3.", then gives the first name Jan and the last name van der
    // Berg. A number standing alone stays and is refused as a single name.
    if (words.size() > 1 && isListNumber(words.first()))
        words.removeFirst();
    if (words.size() < 2)
        return refused(std::move(line), onlyOneName);
    const QString firstName = words.takeFirst();
    return named(std::move(line), words.join(QLatin1Char(' ')), firstName);
}

ClassListLine readLine(ClassListLine line, std::optional<QChar> separator, const std::optional<Columns>& header)
{
    if (hasUnreadable(line.text))
        return refused(std::move(line), unreadable);
    auto cells = splitCells(line.text, separator);
    if (!cells)
        return refused(std::move(line), openQuote);

    // With Nr;Nachname;Vorname as header, "3;Müller;Anna" is read at 1 and 2. The list number must
    // stay here, as removing it would shift the columns. value() gives an empty string past the
    // end, so a line that is too short is refused for its missing name.
    if (header && header->known() && cells->size() > 1)
        return named(std::move(line), cells->value(header->lastName), cells->value(header->firstName));

    // Without a header: a leading list number goes, then the last name comes
    // first; a line with a single name in it reads as a name of its own.
    if (cells->size() > 1 && isListNumber(cells->first()))
        cells->removeFirst();
    qsizetype filled = 0;
    for (const QString& cell : std::as_const(*cells))
        filled += cell.isEmpty() ? 0 : 1;
    // ";Anna Müller" has one filled cell and goes to readName. If no cell is filled, the loop
    // finds nothing and named refuses the line below.
    if (filled <= 1) {
        for (const QString& cell : std::as_const(*cells)) {
            if (!cell.isEmpty())
                return readName(std::move(line), cell);
        }
    }
    return named(std::move(line), cells->value(0), cells->value(1));
}

// Windows-1252 above 0x7F: 0x80–0x9F from the table (0 where it leaves the
// byte undefined), 0xA0–0xFF as in Latin-1.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, // 0x88
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178, // 0x98
};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and miss the
        // range test.
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0) {
            // Byte 0x8A reads entry 10. A 0 entry becomes the replacement character, for which
            // hasUnreadable later refuses the line.
            const char16_t mapped = windows1252High[b - 0x80];
            text += mapped ? QChar(mapped) : QChar(QChar::ReplacementCharacter);
        } else {
            text += QChar(b);
        }
    }
    return text;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

// Copies the students in list order into a new list at each call.
QList<ClassListLine> ClassListReading::students() const
{
    QList<ClassListLine> found;
    for (const ClassListLine& line : lines) {
        if (line.kind == ClassListLine::Kind::student)
            found.append(line);
    }
    return found;
}

qsizetype ClassListReading::refusedCount() const
{
    return std::count_if(lines.begin(), lines.end(),
        [](const ClassListLine& line) { return line.kind == ClassListLine::Kind::refused; });
}

ClassListReading readClassList(const QString& text)
{
    const QStringList lines = splitLines(text);
    const std::optional<QChar> separator = separatorOf(lines);
    ClassListReading reading;
    std::optional<Columns> header;
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        ClassListLine line;
        // Counts from 1 and includes the blank lines skipped above, so the number points to the
        // line in the text.
        line.number = int(i + 1);
        line.text = lines[i];
        if (first) {
            // Cleared before the test, so only this line can be a header.
            first = false;
            const auto cells = splitCells(lines[i], separator);
            // An open quote means no header; readLine then refuses the line with its reason.
            header = cells ? headerColumns(*cells) : std::nullopt;
            if (header) {
                line.kind = ClassListLine::Kind::header;
                reading.lines.append(line);
                continue;
            }
        }
        reading.lines.append(readLine(std::move(line), separator, header));
    }
    return reading;
}

QString decodeClassListFile(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    // A byte order mark settles the encoding without a fallback, and is cut off before decoding.
    if (view.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
    // UTF-8 is tried before Windows-1252 because it can fail: a lone 0xFC, "ü" in Windows-1252, is
    // no valid UTF-8. Stateless makes a sequence cut off at the end count as an error too.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() does its work only on conversion to QString, so the type must be spelled out here
    // for hasError() to know the outcome.
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

// Describes what readLine and readName do, so it has to change with them.
QString classListRules()
{
    return QStringLiteral(
        "„Nachname, Vorname“, „Vorname Nachname“ oder Spalten (Nachname, Vorname – oder wie die Kopfzeile sagt). "
        "Bei „Vorname Nachname“ ist alles nach dem ersten Wort der Nachname: „Jan van der Berg“ → Jan | van der Berg.");
}

} // namespace kladdora
