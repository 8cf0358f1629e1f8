// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/text_lines.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

namespace kladdora {
namespace {

// Checks splitLines() against LF, CRLF and lone CR: a break ends a line and does not open another,
// so "2\n" would be one line, "2\n\n" is "2" and an empty line, and a text without characters
// gives no lines.
TEST(TextLines, SplitsAtEveryKindOfLineBreak)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {{}, {}},
        {QStringLiteral("2"), {QStringLiteral("2")}},
        {QStringLiteral("2\n3"), {QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("2\r\n3\r\n"), {QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("2\r3\r"), {QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("2\r\n\r\n3"), {QStringLiteral("2"), QString(), QStringLiteral("3")}},
        {QStringLiteral("2\n\n"), {QStringLiteral("2"), QString()}},
        {QStringLiteral("\n"), {QString()}},
    };
    // The text goes into the failure message, which tells the rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << qPrintable(c.text);
}

} // namespace
} // namespace kladdora
