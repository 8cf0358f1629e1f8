// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace kladdora {

// A selection whose choice the program acts on at once (it writes data or
// changes what a screen shows). Closed, it never reacts to the mouse wheel:
// the wheel goes on to whatever scrolls around it, so a page scrolled with
// the wheel passes over it without changing anything, and the wheel does not
// give it the focus either. It changes only through its opened list or keys
// pressed while it has the focus.
class SelectionBox : public QComboBox {
    Q_OBJECT
public:
    explicit SelectionBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace kladdora
