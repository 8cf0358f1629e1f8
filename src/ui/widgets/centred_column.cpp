// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace kladdora {

// Centres a fixed-width column by nesting it between stretches, first in a horizontal row and then
// in the screen's vertical layout.
QVBoxLayout* addCentredColumn(QWidget* screen, int width, int margin)
{
    auto* column = new QWidget(screen);
    column->setFixedWidth(width);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(24);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    // A widget holds only one layout, so `screen` must not have one yet.
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return columnLayout;
}

} // namespace kladdora
