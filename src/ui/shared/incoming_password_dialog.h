// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/app_dialog.h"

#include <QFuture>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace kladdora {

// Asks for the password of encrypted data that is about to replace the
// current data (a backup, or a set of replaced data), before anything moves:
//
//   <title>
//   <description>
//   [Passwort          ]
//   Falsches Passwort.            (after a wrong one)
//                              [Abbrechen] [Weiter]
//
// "Weiter" (or Enter) hands the text as typed to `check`, which answers
// whether it opens the data; a busy bar runs meanwhile. A wrong password
// shows "Falsches Passwort." and empties the field for another try; the
// right one closes the dialog with accept(), and password() then holds it.
// A check that fails otherwise rejects the dialog; the caller reports it
// from `check`'s own future.
class IncomingPasswordDialog : public AppDialog {
    Q_OBJECT
public:
    using Check = std::function<QFuture<bool>(const QString& password)>;

    IncomingPasswordDialog(const QString& title, const QString& description, Check check, QWidget* parent = nullptr);
    ~IncomingPasswordDialog() override;

    // The password that opened the data; empty until then.
    const QString& password() const { return password_; }

public slots:
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void setBusy(bool busy);
    void fitContent();

    Check check_;
    QLineEdit* input_ = nullptr;
    QLabel* error_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QString password_;
    bool busy_ = false;
};

} // namespace kladdora
