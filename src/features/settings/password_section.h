// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/settings/password_dialog.h"
#include "features/settings/settings_section.h"

class QLabel;
class QPushButton;

namespace kladdora {

class DatabaseSession;

// "Passwort": whether the data is encrypted (and that the pictures are not),
// with "Passwort ändern" and "Passwort entfernen" when it is, else "Passwort
// festlegen". Follows the session: after a re-key it shows the new state.
// Once a password is set or changed, the data that imports and restores put
// aside is older data the new password does not protect (unencrypted, or
// under an earlier password): deleting it is offered.
class PasswordSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PasswordSection(DatabaseSession& session, QWidget* parent = nullptr);

private:
    void showState();
    void open(PasswordAction action);
    void offerToDeleteReplaced();

    DatabaseSession& session_;
    QPushButton* set_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* remove_ = nullptr;
};

} // namespace kladdora
