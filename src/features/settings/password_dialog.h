// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/app_dialog.h"

#include <QFuture>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace kladdora {

class DatabaseSession;

enum class PasswordAction { set, change, remove };

// Sets, changes or removes the password the data is encrypted with:
//
//   set     new password and its repetition
//   change  current password, new password and its repetition
//   remove  current password
//
// Inputs are masked; the first one has the focus and Enter in any of them
// submits. The current password is checked against the file itself. Another
// long operation on the data (an export) refuses the change with its notice
// in the dialog. A wrong current password, an empty new one or a repetition that
// differs is shown in the dialog ("Falsches Passwort.", "Bitte ein Passwort
// eingeben.", "Die Passwörter stimmen nicht überein.") and changes nothing;
// the text stays until the next submit. Otherwise the data is re-keyed in
// the background while a busy bar runs and the confirm button is disabled;
// success closes the dialog with a notice, a failure shows the error notice
// and keeps the dialog and its inputs.
class PasswordDialog : public AppDialog {
    Q_OBJECT
public:
    PasswordDialog(DatabaseSession& session, PasswordAction action, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }

public slots:
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QLineEdit* addInput(const QString& placeholder, const QString& objectName);
    void setBusy(bool busy);
    void showError(const QString& text);
    void change(const std::optional<QString>& password, const std::optional<QString>& current);

    DatabaseSession& session_;
    PasswordAction action_;
    QLineEdit* current_ = nullptr;
    QLineEdit* next_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QLabel* error_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QPushButton* confirm_ = nullptr;
    bool busy_ = false;
    // The session's long-operation turn while the check and change run.
    std::shared_ptr<void> turn_;
};

// Opens the dialog window-modal over `context`'s window; it deletes itself
// when closed.
PasswordDialog* showPasswordDialog(QWidget* context, DatabaseSession& session, PasswordAction action);

} // namespace kladdora
