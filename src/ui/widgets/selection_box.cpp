// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/selection_box.h"

#include <QWheelEvent>

namespace kladdora {

SelectionBox::SelectionBox(QWidget* parent)
    : QComboBox(parent)
{
    // QComboBox takes the focus from the wheel by default.
    setFocusPolicy(Qt::StrongFocus);
}

void SelectionBox::wheelEvent(QWheelEvent* event)
{
    // Ignored, the event travels on to the parents (the scroll area).
    event->ignore();
}

} // namespace kladdora
