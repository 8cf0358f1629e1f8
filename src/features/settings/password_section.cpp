#include "features/settings/password_section.h"

#include "data/session/database_session.h"
#include "features/settings/password_dialog.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/flow_layout.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

PasswordSection::PasswordSection(DatabaseSession& session, QWidget* parent)
    : SettingsSection(QStringLiteral("Passwort"), {}, parent)
    , session_(session)
{
    setObjectName(QStringLiteral("passwordSection"));
    const QColor iconColor = theme::color::text;
    set_ = makeButton(
        QStringLiteral("Passwort festlegen"), theme::ButtonKind::primary, icons::lock(theme::color::primaryText));
    set_->setObjectName(QStringLiteral("setPasswordButton"));
    change_ = makeButton(QStringLiteral("Passwort ändern"), theme::ButtonKind::outlined, icons::lock(iconColor));
    change_->setObjectName(QStringLiteral("changePasswordButton"));
    remove_ = makeButton(QStringLiteral("Passwort entfernen"), theme::ButtonKind::outlined, icons::unlock(iconColor));
    remove_->setObjectName(QStringLiteral("removePasswordButton"));

    auto* buttons = new QWidget(this);
    // Wraps with 8 px between buttons and rows.
    auto* flow = new FlowLayout(buttons, Qt::AlignLeft);
    for (QPushButton* button : {set_, change_, remove_})
        flow->addWidget(button);
    controls()->addWidget(buttons);

    connect(set_, &QPushButton::clicked, this, [this] { showPasswordDialog(this, session_, PasswordAction::set); });
    connect(
        change_, &QPushButton::clicked, this, [this] { showPasswordDialog(this, session_, PasswordAction::change); });
    connect(
        remove_, &QPushButton::clicked, this, [this] { showPasswordDialog(this, session_, PasswordAction::remove); });
    connect(&session_, &DatabaseSession::stateChanged, this, &PasswordSection::showState);
    showState();
}

void PasswordSection::showState()
{
    const AsyncValue<DatabaseState>& state = session_.state();
    const auto* open = state.hasData() ? std::get_if<DatabaseOpen>(&state.value()) : nullptr;
    const bool encrypted = open && open->encrypted;
    setDescription(encrypted ? QStringLiteral("Die Daten sind verschlüsselt. Beim Start wird das Passwort abgefragt.")
                             : QStringLiteral("Kein Passwort gesetzt. Die Daten sind nicht verschlüsselt."));
    set_->setVisible(!encrypted);
    change_->setVisible(encrypted);
    remove_->setVisible(encrypted);
}

} // namespace kladdora
