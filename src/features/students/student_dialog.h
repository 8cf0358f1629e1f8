// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "data/repositories/student_repository.h"
#include "data/storage/picture_store.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kladdora {

class StudentAvatar;

// What the student dialog answers: the trimmed names (never empty), the
// student's picture in the picture store or none, and the avatar seed
// (never empty).
struct StudentFormResult {
    QString firstName;
    QString lastName;
    std::optional<QString> picture;
    QString avatarSeed;

    // The fields the student repository writes.
    StudentFields fields() const { return {firstName, lastName, avatarSeed, picture}; }
    bool operator==(const StudentFormResult&) const = default;
};

// The form for a new student ("Schüler hinzufügen") or for editing one
// ("Schüler bearbeiten"): a preview of the picture or generated avatar with
// its actions, the first name (focused when the dialog opens) and the last
// name (Enter confirms). It only collects and checks the input; whoever
// opened it writes.
//
// "Bild wählen" asks the platform's file dialog for a PNG or JPEG file and
// imports it into the picture store off the UI thread; meanwhile the
// dialog is busy: "Bild wählen" and the confirm button are disabled. A file
// that cannot be read or is no image gives "Das Bild konnte nicht gelesen
// werden." and keeps the picture as it was. Without a picture "Neuer Avatar"
// draws a new seed; with one, "Bild entfernen" drops it and the generated
// avatar shows again.
//
// A student without a seed gets a new one, so every confirmed form has one.
class StudentDialog : public AppDialog {
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
public:
    // `store` receives chosen pictures and shows the preview; `student` is
    // the one edited, none for a new student.
    StudentDialog(const PictureStore& store, const std::optional<Student>& student, QWidget* parent = nullptr);

    // Set once the dialog was confirmed with both names.
    const std::optional<StudentFormResult>& formResult() const { return result_; }
    // Whether a picture is being imported.
    bool isBusy() const { return busy_; }

public slots:
    // Checks the names and closes with a result, or shows the error; does
    // nothing while busy.
    void submit();

signals:
    // A picture import started (true) or answered (false).
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choosePicture();
    void importPicture(const QString& path);
    // The stored picture's name, or why there is none.
    struct ImportOutcome {
        std::optional<QString> name;
        std::exception_ptr error;
    };
    void finishImport(const ImportOutcome& outcome);
    void setBusy(bool busy);
    void setError(const QString& text);
    void showPicture();

    PictureStore store_;
    std::optional<QString> picture_;
    QString seed_;
    bool busy_ = false;
    std::optional<StudentFormResult> result_;

    StudentAvatar* avatar_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* newAvatar_ = nullptr;
    QPushButton* removePicture_ = nullptr;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// Opens the student dialog window-modal over `context`'s window; the future
// finishes with the confirmed form, or none when the dialog was cancelled or
// went away.
QFuture<std::optional<StudentFormResult>> askStudent(
    QWidget* context, const PictureStore& store, const std::optional<Student>& student);

} // namespace kladdora
