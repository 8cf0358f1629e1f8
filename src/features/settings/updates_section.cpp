// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/updates_section.h"

#include "data/providers/app_state.h"
#include "data/updates/app_version.h"
#include "data/updates/auto_update_check_setting.h"
#include "data/updates/update_controller.h"
#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

// Builds the updates card in one of two forms, chosen once by whether the update controller has a
// backend. Without one, the constructor returns before it makes a control. With one, the check box
// and the setting follow each other, and the button starts a check. The setting and the controller
// are captured by reference, so they have to outlive this card.
UpdatesSection::UpdatesSection(AppState& state, QWidget* parent)
    : SettingsSection(QStringLiteral("Updates"), {}, parent)
{
    setObjectName(QStringLiteral("updatesSection"));
    UpdateController& updates = state.updates();

    QStringList lines {AppLocalizations::of().installedVersion(AppVersion::current().display())};
    if (!updates.hasBackend())
        lines.append(QStringLiteral("Diese Version sucht nicht nach Updates."));
    setDescription(lines.join(QLatin1Char('\n')));
    if (!updates.hasBackend()) {
        // With no controls below, their top margin would only add blank space to the card.
        controls()->setContentsMargins(0, 0, 0, 0);
        return;
    }

    controls()->setSpacing(12);
    AutoUpdateCheckSetting& setting = state.autoUpdateCheck();
    auto* automatic = new QCheckBox(QStringLiteral("Automatisch nach Updates suchen"), this);
    automatic->setObjectName(QStringLiteral("autoUpdateCheck"));
    // Set before the connections are made, so showing the stored value does not write it back.
    automatic->setChecked(setting.value());
    connect(automatic, &QCheckBox::toggled, this, [&setting](bool on) { setting.set(on); });
    connect(&setting, &AutoUpdateCheckSetting::changed, automatic, [automatic](bool on) {
        // setChecked would emit toggled and so set the setting again while it is still announcing
        // its change.
        const QSignalBlocker quiet(automatic);
        automatic->setChecked(on);
    });

    auto* checkNow
        = makeButton(QStringLiteral("Jetzt suchen"), theme::ButtonKind::outlined, icons::refresh(theme::color::text));
    checkNow->setObjectName(QStringLiteral("checkUpdatesButton"));
    connect(checkNow, &QPushButton::clicked, this, [&updates] { updates.check(true); });

    controls()->addWidget(automatic);
    controls()->addWidget(checkNow, 0, Qt::AlignLeft);
}

} // namespace kladdora
