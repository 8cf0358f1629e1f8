// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File dialogs for tests: they answer at once with what the test queued,
// and remember what they were asked.
//
//   testkit::FileDialogsScope dialogs;          // registered until the end of the scope
//   dialogs->answer(dir.file("anna.png"));      // the next dialog chooses this file
//   dialogs->answer(std::nullopt);              // the one after is cancelled
//   …
//   EXPECT_EQ(dialogs->requests().first().filterName, "Bilder");

#include "ui/platform/file_dialogs.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace kladdora::testkit {

class FakeFileDialogs : public FileDialogs {
public:
    struct Request {
        bool save = false;
        QPointer<QWidget> parent;
        QString title;
        QString proposedName; // of a save dialog
        QString folder; // of an open dialog
        QString filterName;
        QStringList patterns;
    };

    // Queues the answer of the next dialog: a path, or none (cancelled).
    // Without a queued answer a dialog is cancelled.
    void answer(const std::optional<QString>& path) { answers_.append(path); }
    const QList<Request>& requests() const { return requests_; }

    QFuture<std::optional<QString>> openFile(QWidget* parent, const QString& title, const QString& filterName,
        const QStringList& patterns, const QString& folder) override
    {
        requests_.append({false, parent, title, {}, folder, filterName, patterns});
        return next();
    }
    QFuture<std::optional<QString>> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
        const QString& filterName, const QStringList& patterns) override
    {
        requests_.append({true, parent, title, proposedName, {}, filterName, patterns});
        return next();
    }

private:
    QFuture<std::optional<QString>> next()
    {
        const std::optional<QString> path = answers_.isEmpty() ? std::nullopt : answers_.takeFirst();
        return QtFuture::makeReadyFuture(path);
    }

    QList<std::optional<QString>> answers_;
    QList<Request> requests_;
};

// Registers a FakeFileDialogs for as long as it lives; whatever was
// registered before comes back afterwards.
class FileDialogsScope {
public:
    FileDialogsScope() { setFileDialogs(fake_); }
    ~FileDialogsScope() { setFileDialogs(previous_); }
    FileDialogsScope(const FileDialogsScope&) = delete;
    FileDialogsScope& operator=(const FileDialogsScope&) = delete;

    FakeFileDialogs* operator->() const { return fake_.get(); }
    FakeFileDialogs& operator*() const { return *fake_; }

private:
    std::shared_ptr<FileDialogs> previous_ = fileDialogs();
    std::shared_ptr<FakeFileDialogs> fake_ = std::make_shared<FakeFileDialogs>();
};

} // namespace kladdora::testkit
