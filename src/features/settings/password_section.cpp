// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/password_section.h"

#include "data/backup/replaced_data.h"
#include "data/session/database_session.h"
#include "features/settings/password_dialog.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kladdora {

// Shows whether the session's data is encrypted and opens the password dialog for the action that
// fits. The buttons do not change the display themselves: the dialog works on the session, whose
// stateChanged signal runs showState(), and that swaps description and buttons. An accepted set or
// change also starts a chain of its own: read the data sets put aside, ask whether to delete them,
// then delete them in the background.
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

    connect(set_, &QPushButton::clicked, this, [this] { open(PasswordAction::set); });
    connect(change_, &QPushButton::clicked, this, [this] { open(PasswordAction::change); });
    connect(remove_, &QPushButton::clicked, this, [this] { open(PasswordAction::remove); });
    connect(&session_, &DatabaseSession::stateChanged, this, &PasswordSection::showState);
    // The signal reports later changes; this call gives description and buttons their first state.
    showState();
}

void PasswordSection::open(PasswordAction action)
{
    PasswordDialog* dialog = showPasswordDialog(this, session_, action);
    // Connecting after the dialog is open is early enough, since it does not block and accepted
    // comes from a later event. remove is left out because it brings no new password that older
    // data could lack.
    if (action != PasswordAction::remove)
        connect(dialog, &QDialog::accepted, this, &PasswordSection::offerToDeleteReplaced);
}

void PasswordSection::offerToDeleteReplaced()
{
    // Copied out of the session and captured by value, so that reading, asking and deleting all
    // work on the same paths.
    const AppPaths paths = session_.paths();
    whenDone(this, readReplacedData(paths), [this, paths](const QList<ReplacedDataSet>& sets) {
        if (sets.isEmpty())
            return;
        // The question names the number of sets found: one set gets the singular text, three sets
        // put 3 in place of %1. The list read here is also the one deleted, so a set put aside
        // while the question is open is not touched.
        whenDone(this,
            confirm(this, QStringLiteral("Ältere Daten löschen?"),
                sets.size() == 1
                    ? QStringLiteral("Bei einem Import oder einer Wiederherstellung wurde ein älterer Datenstand "
                                     "aufbewahrt. Das neue Passwort schützt ihn nicht: Er ist unverschlüsselt oder "
                                     "mit einem früheren Passwort verschlüsselt. Soll er gelöscht werden?")
                    : QStringLiteral("Bei Importen und Wiederherstellungen wurden %1 ältere Datenstände "
                                     "aufbewahrt. Das neue Passwort schützt sie nicht: Sie sind unverschlüsselt "
                                     "oder mit einem früheren Passwort verschlüsselt. Sollen sie gelöscht werden?")
                          .arg(sets.size()),
                QStringLiteral("Ältere Daten löschen"), true),
            [this, sets, paths](bool yes) {
                if (!yes)
                    return;
                runGuarded(
                    this,
                    [sets, paths] {
                        // Deleting files can take long, so it runs on a pool thread. The lambda
                        // holds its own copies of sets and paths and does not use the section,
                        // which may be gone before the loop ends.
                        return QtConcurrent::run([sets, paths] {
                            for (const ReplacedDataSet& set : sets)
                                deleteReplacedData(set, paths);
                        });
                    },
                    QStringLiteral("Ältere Daten gelöscht"));
            });
    });
}

// Derives everything from the session's current state and keeps none of its own, so it can run at
// any time and as often as needed.
void PasswordSection::showState()
{
    const AsyncValue<DatabaseState>& state = session_.state();
    // get_if gives null when the state holds something other than DatabaseOpen, and a state
    // without data is not asked for its value at all. Both cases count as not encrypted here.
    const auto* open = state.hasData() ? std::get_if<DatabaseOpen>(&state.value()) : nullptr;
    const bool encrypted = open && open->encrypted;
    // The pictures lie beside the database as they are; nobody should think
    // them protected.
    const QString pictures = QStringLiteral(" Die Bilder der Schüler werden nicht verschlüsselt.");
    setDescription((encrypted ? QStringLiteral("Die Daten sind verschlüsselt. Beim Start wird das Passwort abgefragt.")
                              : QStringLiteral("Kein Passwort gesetzt. Die Daten sind nicht verschlüsselt."))
        + pictures);
    // One flag drives all three buttons: either set_ is visible alone, or change_ and remove_ are
    // visible together.
    set_->setVisible(!encrypted);
    change_->setVisible(encrypted);
    remove_->setVisible(encrypted);
}

} // namespace kladdora
