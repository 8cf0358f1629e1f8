// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/updates/app_version.h"

#include <QRegularExpression>

namespace kladdora {

// Turns version texts into four comparable numbers and back into text. The version and build
// number compiled in as macros pass through the same strict parser as other input, and a text it
// refuses ends as 0.0.0+0 instead of an error.
std::optional<AppVersion> AppVersion::tryParse(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)(?:\\+(\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    int parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const QString part = match.captured(i + 1);
        // An absent build part is captured as an empty string and keeps its 0, so "1.4.2" equals
        // "1.4.2+0".
        if (part.isEmpty())
            continue;
        bool ok = false;
        parts[i] = part.toInt(&ok);
        // The pattern does not limit the digits, so 2147483648 matches but does not fit an int.
        if (!ok)
            return std::nullopt;
    }
    return AppVersion {parts[0], parts[1], parts[2], parts[3]};
}

AppVersion AppVersion::fromMetadata(const QString& versionText, const QString& buildNumber)
{
    // An empty build number makes "1.4.2+", which the pattern rejects; the second attempt then
    // reads "1.4.2" alone.
    if (auto full = tryParse(versionText + QLatin1Char('+') + buildNumber))
        return *full;
    if (auto plain = tryParse(versionText))
        return *plain;
    return {};
}

QString AppVersion::currentVersionText()
{
    return QStringLiteral(KLADDORA_VERSION);
}

QString AppVersion::currentBuildNumber()
{
    return QStringLiteral(KLADDORA_BUILD_NUMBER);
}

AppVersion AppVersion::current()
{
    return fromMetadata(currentVersionText(), currentBuildNumber());
}

QString AppVersion::display() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString AppVersion::fullText() const
{
    return display() + QLatin1Char('+') + QString::number(build);
}

} // namespace kladdora
