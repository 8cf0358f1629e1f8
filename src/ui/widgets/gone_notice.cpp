// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/gone_notice.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

// Builds a widget with one muted label between two equal stretches, which keep it vertically
// centred at any height. Label and layout belong to the returned widget and go with it.
QWidget* makeGoneNotice(const QString& name, const QString& text, QWidget* parent)
{
    auto* notice = new QWidget(parent);
    notice->setObjectName(name);
    auto* label = new QLabel(text, notice);
    label->setObjectName(name + QStringLiteral("Text"));
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(notice);
    layout->addStretch(1);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return notice;
}

} // namespace kladdora
