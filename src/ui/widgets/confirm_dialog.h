// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "l10n/app_localizations.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>

class QLabel;
class QPushButton;

namespace kladdora {

// Asks before something happens that cannot be undone. Modal over the
// window of `context`; the future finishes with true when the confirm
// button was pressed, with false for "Abbrechen", Escape, closing the window
// or any other way out.
//
//   whenDone(this, confirm(this, l10n.deleteClassTitle(name), QStringLiteral("Alle Noten gehen verloren."),
//                              l10n.deleteAction(), true),
//       [this](bool yes) { if (yes) deleteClass(); });
//
// `destructive` gives the confirm button the destructive (red) look, else
// the primary one. Enter presses the confirm button of a non-destructive
// question; in a destructive one "Abbrechen" has the focus and is the default
// button, so Enter cancels and the step takes a deliberate click or Tab.
QFuture<bool> confirm(QWidget* context, const QString& title, const QString& description,
    const QString& confirmLabel = AppLocalizations::of().deleteAction(), bool destructive = false);

// The dialog behind `confirm`.
class ConfirmDialog : public AppDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& description, const QString& confirmLabel, bool destructive,
        QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* description_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace kladdora
