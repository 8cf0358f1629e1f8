// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The platform's dialogs for choosing a file to open or a place to save to.
// The program reaches them only through this interface: the host registers
// the native implementation before the first window appears, tests register
// a fake that answers what the test wants. Without a registration
// `fileDialogs()` is null, and the caller says so in a notice
// (`fileDialogsUnavailableText()`).

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace kladdora {

class Preferences;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Asks for one existing file. `patterns` are the globs of the one filter
    // offered, named `filterName` ("Bilder", {"*.png", "*.jpg", "*.jpeg"}).
    // The dialog is modal over the window of `parent` and does not block:
    // the future finishes with the chosen file's absolute path, or with none
    // when the user cancelled or the dialog went away with its window. The
    // dialog shows `folder` first (see `startFolder`).
    virtual QFuture<std::optional<QString>> openFile(QWidget* parent, const QString& title, const QString& filterName,
        const QStringList& patterns, const QString& folder)
        = 0;

    // Asks where to save a file, proposing `proposedName` (a file name,
    // possibly with a directory, which the dialog then shows first). The filter works as for `openFile`; when the
    // user types a name without an extension, the first pattern's extension
    // is added. Answers the chosen absolute path (replacing an existing file
    // has been confirmed), or none when cancelled.
    virtual QFuture<std::optional<QString>> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
        const QString& filterName, const QStringList& patterns)
        = 0;
};

// Registers the dialogs every later `fileDialogs()` call answers, for the
// whole process; null removes the registration. Call on the UI thread.
void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);

// The registered dialogs, or null when none are registered.
std::shared_ptr<FileDialogs> fileDialogs();

// The notice for a caller that finds no dialogs registered.
QString fileDialogsUnavailableText();

// What a file dialog is for; the kinds with a memory of their own start in
// the folder the teacher chose last time.
enum class FileKind {
    backup,
    report,
    other,
};

// The teacher's documents folder (her home folder when there is none).
QString documentsFolder();

// Where a file dialog for `kind` starts: the folder of the file last chosen
// for that kind (kept in `preferences`, which may be null) while it still
// exists, else the documents folder.
QString startFolder(const Preferences* preferences, FileKind kind);

// Remembers the folder of `chosenFile` for the next dialog of `kind`.
void rememberFolder(Preferences* preferences, FileKind kind, const QString& chosenFile);

// The filter as the platform dialogs write it: "Bilder (*.png *.jpg *.jpeg)".
QString fileDialogFilter(const QString& filterName, const QStringList& patterns);

} // namespace kladdora
