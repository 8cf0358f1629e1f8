// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads PDF files back with poppler's command-line tools, the way a person
// would check them: the text laid out as on the page (`pdftotext -layout`),
// the document information (`pdfinfo`), the fonts (`pdffonts`) and pages
// as pictures (`pdftoppm`). Each throws std::runtime_error when the tool is
// missing or refuses the file.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kladdora::testkit {

// The text of all pages; pages are separated by a form feed ("\f").
QString pdfText(const QByteArray& pdf);
// The text of each page.
QStringList pdfPages(const QByteArray& pdf);
// `pdfinfo`'s output ("Pages:           2", "Page size:       595.276 x 841.89 pts (A4)", …).
QString pdfInfo(const QByteArray& pdf);
// The number of pages and whether the first page is wider than high.
int pdfPageCount(const QByteArray& pdf);
bool pdfIsLandscape(const QByteArray& pdf);
// `pdffonts`'s output: one line per font with its name and "emb" flag.
QString pdfFonts(const QByteArray& pdf);
// Writes the pages as PNG files `prefix`-1.png, `prefix`-2.png, … at `dpi`.
void pdfToPngs(const QByteArray& pdf, const QString& prefix, int dpi = 100);

} // namespace kladdora::testkit
