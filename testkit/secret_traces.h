// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Looking for a secret (a password) where it must never be: in bytes the
// program wrote or printed, as UTF-8 or UTF-16.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kladdora::testkit {

inline bool holdsSecret(const QByteArray& bytes, const QString& secret)
{
    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    return bytes.contains(secret.toUtf8()) || bytes.contains(utf16);
}

// Every file below `directory` (hidden ones and subdirectories included)
// that holds `secret`.
inline QStringList filesHoldingSecret(const QString& directory, const QString& secret)
{
    QStringList found;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && holdsSecret(file.readAll(), secret))
            found.append(file.fileName());
    }
    return found;
}

} // namespace kladdora::testkit
