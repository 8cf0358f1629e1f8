// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/display_section.h"

#include "data/providers/average_decimals_setting.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/selection_box.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

// Offers the number of decimals for averages in a two-entry box and keeps box and setting in step
// both ways. A choice travels from the entry's item data into the setting; the setting's value,
// read at construction and again on its changed signal, goes through show() back into the box.
DisplaySection::DisplaySection(AverageDecimalsSetting& setting, QWidget* parent)
    : SettingsSection(
        QStringLiteral("Anzeige"), QStringLiteral("Gilt für alle Ansichten und Berichte auf diesem Gerät."), parent)
{
    setObjectName(QStringLiteral("displaySection"));
    select_ = new SelectionBox(this);
    select_->setObjectName(QStringLiteral("averageDecimalsSelect"));
    select_->setAccessibleName(QStringLiteral("Nachkommastellen bei Durchschnitten"));
    select_->addItem(QStringLiteral("Eine Stelle (2,3)"), 1);
    select_->addItem(QStringLiteral("Zwei Stellen (2,33)"), 2);
    select_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    controls()->addWidget(AppDialog::fieldLabel(QStringLiteral("Nachkommastellen bei Durchschnitten"), select_));
    controls()->addWidget(select_, 0, Qt::AlignLeft);

    show(setting.value());
    connect(&setting, &AverageDecimalsSetting::changed, this, &DisplaySection::show);
    // activated reports a user's choice and stays silent on setCurrentIndex(), so a box moved by
    // show() does not write the setting again.
    connect(select_, &QComboBox::activated, this, [this, &setting](int index) {
        const QVariant decimals = select_->itemData(index);
        if (decimals.isValid())
            setting.set(decimals.toInt());
    });
}

void DisplaySection::show(int decimals)
{
    const int index = select_->findData(decimals);
    // A value without an entry, such as 3, makes findData() return -1; the box then keeps its
    // entry instead of being emptied.
    if (index >= 0)
        select_->setCurrentIndex(index);
}

} // namespace kladdora
