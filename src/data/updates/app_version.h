// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace kladdora {

// A program version: major.minor.patch and a build number (0 when absent).
// Versions are ordered by their four parts in that order.
struct AppVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;

    // Reads "1.4.2+17" or "1.4.2" (blanks around it are ignored); none for
    // anything else ("1.4", "1.4.2-beta", a part too large for an int).
    static std::optional<AppVersion> tryParse(const QString& text);

    // The version of this program: `versionText` + "+" + `buildNumber` as
    // the build wrote them into the application's metadata, else the
    // version text alone, else 0.0.0+0.
    static AppVersion fromMetadata(const QString& versionText, const QString& buildNumber);
    // This build's version ("0.0.10" and build 10 unless a release says
    // otherwise).
    static AppVersion current();
    static QString currentVersionText();
    static QString currentBuildNumber();

    // "1.4.2".
    QString display() const;
    // "1.4.2+17".
    QString fullText() const;

    auto operator<=>(const AppVersion&) const = default;
};

} // namespace kladdora
