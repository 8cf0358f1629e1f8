// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <stdexcept>

namespace kladdora::testkit {

namespace {

// Hands PDF bytes to poppler's command-line tools and turns their standard output into text,
// numbers or flags. Each public function passes its arguments to runTool, which writes the bytes
// to a temporary file, puts that file's name in place of "{pdf}" and waits for the tool. The file
// is removed when runTool returns or throws, so a result must not refer to it.
QByteArray runTool(const QString& program, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryFile file(QStringLiteral("report-XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw std::runtime_error("cannot write a temporary PDF file");
    arguments.replaceInStrings(QStringLiteral("{pdf}"), file.fileName());
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started or ran longer than 60
    // seconds; errorString then tells what stderr cannot.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error((program + QStringLiteral(" failed: ")).toStdString()
            + process.readAllStandardError().toStdString() + process.errorString().toStdString());
    }
    return process.readAllStandardOutput();
}

} // namespace

QString pdfText(const QByteArray& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("{pdf}"),
            QStringLiteral("-")},
        pdf));
}

QStringList pdfPages(const QByteArray& pdf)
{
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // tail. Only that one tail is dropped, which keeps a last page that is itself blank.
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfInfo(const QByteArray& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("{pdf}")}, pdf));
}

int pdfPageCount(const QByteArray& pdf)
{
    // MultilineOption lets ^ match at the start of a line inside the output.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(pdfInfo(pdf));
    if (!match.hasMatch())
        throw std::runtime_error("pdfinfo names no page count");
    return match.captured(1).toInt();
}

bool pdfIsLandscape(const QByteArray& pdf)
{
    static const QRegularExpression size(
        QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(pdfInfo(pdf));
    if (!match.hasMatch())
        throw std::runtime_error("pdfinfo names no page size");
    // 595.276 x 841.89 gives false, and so does a square page.
    return match.captured(1).toDouble() > match.captured(2).toDouble();
}

QString pdfFonts(const QByteArray& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {QStringLiteral("{pdf}")}, pdf));
}

void pdfToPngs(const QByteArray& pdf, const QString& prefix, int dpi)
{
    runTool(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("{pdf}"), prefix}, pdf);
}

} // namespace kladdora::testkit
