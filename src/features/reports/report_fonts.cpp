// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/reports/report_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <mutex>
#include <stdexcept>

namespace kladdora {

namespace {

const QString kRegular = QStringLiteral(":/assets/fonts/NotoSans-Regular.ttf");
const QString kBold = QStringLiteral(":/assets/fonts/NotoSans-Bold.ttf");

QByteArray readAsset(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the font asset " + path.mid(2).toStdString());
    return file.readAll();
}

// Registers the face once per process (the font database keeps every
// registration, so registering on each report would pile up copies; the
// assets are compiled in and never change) and answers its family name.
QString registerFace(const QString& path, const QByteArray& data)
{
    static std::mutex mutex;
    static QHash<QString, QString> families;
    const std::lock_guard lock(mutex);
    if (const auto known = families.constFind(path); known != families.cend())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw std::runtime_error("The font asset " + path.mid(2).toStdString() + " is not a font");
    families.insert(path, names.first());
    return names.first();
}

} // namespace

ReportFonts ReportFonts::load()
{
    const QByteArray regular = readAsset(kRegular);
    const QByteArray bold = readAsset(kBold);
    ReportFonts fonts;
    fonts.family = registerFace(kRegular, regular);
    const QString boldFamily = registerFace(kBold, bold);
    if (boldFamily != fonts.family)
        throw std::runtime_error("The report fonts are not of one family");
    return fonts;
}

} // namespace kladdora
