// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/app_dialog.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace kladdora {

// Asks for the optional label of a new checkpoint: "Sicherungspunkt
// erstellen", one input ("Bezeichnung (optional)", focused when the dialog
// opens), "Abbrechen" and "Anlegen". "Anlegen" and Enter in the input accept
// the text as it is, also when it is empty; the repository trims it.
class CreateCheckpointDialog : public AppDialog {
    Q_OBJECT
public:
    explicit CreateCheckpointDialog(QWidget* parent = nullptr);

    // The entered text, unchanged, once the dialog was accepted; else none.
    std::optional<QString> enteredLabel() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* input_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace kladdora
