// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/platform/file_dialogs.h"

namespace kladdora {

// The file dialogs of the platform through QFileDialog: the native dialogs
// where the platform has them (Windows, most Linux desktops), else Qt's own.
// Each is window-modal over the window of the given parent and opened with
// open(), so the event loop keeps running and nothing waits for the answer.
class QtFileDialogs : public FileDialogs {
public:
    QFuture<std::optional<QString>> openFile(QWidget* parent, const QString& title, const QString& filterName,
        const QStringList& patterns, const QString& folder) override;
    QFuture<std::optional<QString>> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
        const QString& filterName, const QStringList& patterns) override;
};

} // namespace kladdora
