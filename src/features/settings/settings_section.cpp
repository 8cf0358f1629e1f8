// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/settings_section.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

// Lays out a card with a heading, a description and an empty layout for controls, which derived
// sections fill through controls() once this constructor has run. The description passes through
// setDescription here too, so an empty one is hidden from the start.
SettingsSection::SettingsSection(const QString& title, const QString& description, QWidget* parent)
    : QFrame(parent)
{
    theme::makeCard(this);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setTextFormat(Qt::PlainText);
    theme::setTextStyle(heading, theme::TextStyle::heading);

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("sectionDescription"));
    // Plain text shows markup characters as they are and still breaks at a newline, which
    // UpdatesSection uses for its second line.
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    theme::setTextStyle(description_, theme::TextStyle::muted);

    controls_ = new QVBoxLayout;
    controls_->setContentsMargins(0, 16, 0, 0);
    controls_->setSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addWidget(description_);
    layout->addLayout(controls_);
    setDescription(description);
}

void SettingsSection::setDescription(const QString& description)
{
    description_->setText(description);
    // A hidden label takes no height in the layout, so no blank line is left.
    description_->setVisible(!description.isEmpty());
}

QString SettingsSection::description() const
{
    return description_->text();
}

} // namespace kladdora
