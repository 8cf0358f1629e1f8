// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/german_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kladdora {

// Sets the default locale first, then tries the embedded catalogue and, only if that does not
// load, the one in Qt's translations directory.
QTranslator* installGermanLanguage(QObject* owner)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);

    auto* translator = new QTranslator(owner);
    if (translator->load(QStringLiteral(":/translations/qtbase_de.qm"))
        || translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        return translator;
    }
    // Only the translator is discarded here; the German default locale stays set even without a
    // catalogue.
    delete translator;
    return nullptr;
}

} // namespace kladdora
