// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kladdora {

// Disables controls while an operation runs without losing the keyboard.
// Qt hands the focus of a control that becomes disabled to the next stop of
// the focus chain, which may lie anywhere (another section, the sidebar), so
// a teacher who pressed "Sicherung exportieren" with Space would find the
// keyboard somewhere else afterwards. Here the focus waits on `holder` (the
// section or dialog around the controls) meanwhile and returns to the control once the
// controls are enabled again, unless the teacher has moved it in between.
//
//   busyFocus_.setEnabled({export_, import_}, false, section);
//   …
//   busyFocus_.setEnabled({export_, import_}, true, section);
//
// `holder` must be visible and enabled while the controls are disabled; it
// takes the focus even without a focus policy of its own.
class BusyFocus {
public:
    void setEnabled(const QList<QWidget*>& controls, bool enabled, QWidget* holder);

private:
    QPointer<QWidget> waiting_;
};

} // namespace kladdora
