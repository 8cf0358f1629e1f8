// SPDX-License-Identifier: GPL-3.0-or-later
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_de.h"

namespace kladdora {

namespace {

// Selects a catalogue by language. isSupported holds the one test, and lookupAppLocalizations
// either builds a new German catalogue or throws an error whose message comes from describe. of()
// skips that test and hands out a single shared instance.
std::string describe(const QLocale& locale)
{
    return "AppLocalizations: no catalogue for the locale \"" + locale.name().toStdString()
        + "\"; the only supported language is German (\"de\")";
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QLocale& locale)
    : std::invalid_argument(describe(locale))
    , localeName_(locale.name())
{
}

AppLocalizations::AppLocalizations(QString localeName)
    : localeName_(std::move(localeName))
{
}

AppLocalizations::~AppLocalizations() = default;

const AppLocalizations& AppLocalizations::of()
{
    // Built on the first call and reused by later ones, so returned references stay valid until
    // the program's static objects are destroyed.
    static const AppLocalizationsDe german;
    return german;
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    // QLocale already maps deprecated codes (for example "deu" or "ger") to
    // the language itself.
    return locale.language() == QLocale::German;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    // Territory plays no part: de_AT and de_CH pass just like de_DE.
    if (!AppLocalizations::isSupported(locale))
        throw UnsupportedLocaleError(locale);
    return std::make_unique<AppLocalizationsDe>();
}

} // namespace kladdora
