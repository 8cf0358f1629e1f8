// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kladdora {

// Shown while the data is encrypted and no password has been given: a card in
// the middle of the window with a password field and the button
// "Entsperren". The screen only asks; the session decides, through `unlock`
// (a function rather than a signal: the screen shows the answer).
class UnlockScreen : public QWidget {
    Q_OBJECT
public:
    // Tries a password: true when it opened the data, false when it was
    // wrong; other failures arrive as the future's exception.
    using Unlock = std::function<QFuture<bool>(const QString& password)>;

    explicit UnlockScreen(Unlock unlock, QWidget* parent = nullptr);

    // Tries the field's text, exactly as typed; does nothing while a try is
    // still running.
    void submit();

    bool isBusy() const { return busy_; }

    // Puts `widget` below the card (the way back to earlier data).
    void addBelowCard(QWidget* widget);
    bool isWrongPassword() const { return wrongPassword_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finish(QFuture<bool> outcome);
    void setBusy(bool busy);
    void updateErrorLine();

    Unlock unlock_;
    QVBoxLayout* column_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* button_ = nullptr;
    QLabel* errorLine_ = nullptr;
    bool busy_ = false;
    bool wrongPassword_ = false;
    // Set when unlocking failed for another reason than a wrong password.
    QString failure_;
};

} // namespace kladdora
