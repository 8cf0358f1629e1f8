// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/file_dialogs.h"

#include "data/storage/preferences.h"
#include "ui/platform/service_slot.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kladdora {

namespace {

// Holds the file dialogs registered for the process and works out the folder a dialog starts in.
// rememberFolder stores the folder of a chosen file under the key from folderKey, and startFolder
// reads it back under the same key, falling back to documentsFolder.
ServiceSlot<FileDialogs> registered;

} // namespace

void setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    registered.set(std::move(dialogs));
}

std::shared_ptr<FileDialogs> fileDialogs()
{
    return registered.get();
}

QString fileDialogsUnavailableText()
{
    return QStringLiteral("Die Dateiauswahl steht in dieser Umgebung nicht zur Verfügung.");
}

namespace {

// An empty key means the kind has no memory; startFolder and rememberFolder both test for it
// before touching the preferences.
QString folderKey(FileKind kind)
{
    switch (kind) {
    case FileKind::backup:
        return QStringLiteral("fileDialogs.backupFolder");
    case FileKind::report:
        return QStringLiteral("fileDialogs.reportFolder");
    case FileKind::other:
        break;
    }
    return {};
}

} // namespace

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform can name a documents folder that does not exist, hence the check on disk.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString startFolder(const Preferences* preferences, FileKind kind)
{
    const QString key = folderKey(kind);
    if (preferences && !key.isEmpty()) {
        const QString remembered = preferences->value(key).toString();
        // The remembered folder may have been deleted or be on a drive no longer attached.
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
            return remembered;
    }
    return documentsFolder();
}

void rememberFolder(Preferences* preferences, FileKind kind, const QString& chosenFile)
{
    const QString key = folderKey(kind);
    if (!preferences || key.isEmpty() || chosenFile.isEmpty())
        return;
    // Only the directory is kept: "/home/a/x.pdf" stores "/home/a". The file itself need not exist
    // yet.
    preferences->setValue(key, QFileInfo(chosenFile).absolutePath());
}

QString fileDialogFilter(const QString& filterName, const QStringList& patterns)
{
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace kladdora
