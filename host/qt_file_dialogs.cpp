// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/qt_file_dialogs.h"

#include "ui/framework/modal_result.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kladdora {

namespace {

// Sets up both file dialogs and delivers their outcome as a future: each public method takes a
// dialog from makeDialog, adds its mode, folder or name, and passes it to answer, which yields an
// absolute path or nullopt. All settings come before answer, since that call hands the dialog to
// openModal.
QFileDialog* makeDialog(QWidget* parent, const QString& title, const QString& filterName, const QStringList& patterns)
{
    // Owned by the top-level window, not the widget that asked, so closing that widget alone does
    // not delete the dialog.
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setObjectName(QStringLiteral("platformFileDialog"));
    dialog->setNameFilter(fileDialogFilter(filterName, patterns));
    return dialog;
}

// The first chosen file once the dialog was accepted.
QFuture<std::optional<QString>> answer(QFileDialog* dialog)
{
    return openModal<std::optional<QString>>(
        dialog,
        [dialog](int code) -> std::optional<QString> {
            const QStringList files = dialog->selectedFiles();
            // The code has to be checked too: a cancelled dialog can still list a file, such as
            // the proposed name.
            if (code != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
                return std::nullopt;
            return QFileInfo(files.first()).absoluteFilePath();
        },
        std::nullopt);
}

// "pdf" for "*.pdf"; empty for a pattern that is no plain extension.
QString extensionOf(const QString& pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    // "*.tar.gz" leaves "tar.gz", whose dot fails here, and "*.*" leaves "*"; both give an empty
    // suffix.
    for (const QChar c : extension) {
        if (!c.isLetterOrNumber())
            return {};
    }
    return extension;
}

} // namespace

QFuture<std::optional<QString>> QtFileDialogs::openFile(QWidget* parent, const QString& title,
    const QString& filterName, const QStringList& patterns, const QString& folder)
{
    QFileDialog* dialog = makeDialog(parent, title, filterName, patterns);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return answer(dialog);
}

QFuture<std::optional<QString>> QtFileDialogs::saveFile(QWidget* parent, const QString& title,
    const QString& proposedName, const QString& filterName, const QStringList& patterns)
{
    QFileDialog* dialog = makeDialog(parent, title, filterName, patterns);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Completes a name typed without an extension: with "*.pdf" first, "list" becomes "list.pdf".
    // Later patterns have no influence.
    if (!patterns.isEmpty())
        dialog->setDefaultSuffix(extensionOf(patterns.first()));
    const QFileInfo proposed(proposedName);
    // A bare file name keeps the dialog's own starting folder; only an absolute path changes it.
    if (!proposed.isRelative())
        dialog->setDirectory(proposed.absolutePath());
    dialog->selectFile(proposedName);
    return answer(dialog);
}

} // namespace kladdora
