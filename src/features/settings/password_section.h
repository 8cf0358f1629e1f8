#pragma once

#include "features/settings/settings_section.h"

class QLabel;
class QPushButton;

namespace kladdora {

class DatabaseSession;

// "Passwort": whether the data is encrypted, with "Passwort ändern" and
// "Passwort entfernen" when it is, else "Passwort festlegen". Follows the
// session: after a re-key it shows the new state.
class PasswordSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PasswordSection(DatabaseSession& session, QWidget* parent = nullptr);

private:
    void showState();

    DatabaseSession& session_;
    QPushButton* set_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* remove_ = nullptr;
};

} // namespace kladdora
