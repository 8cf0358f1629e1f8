// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kladdora {

// One card of the settings screen: a title, a description line and, 16 px
// below it, the section's controls.
class SettingsSection : public QFrame {
    Q_OBJECT
public:
    SettingsSection(const QString& title, const QString& description, QWidget* parent = nullptr);

    // An empty description hides its line.
    void setDescription(const QString& description);
    QString description() const;

    // Where the controls go (8 px between them unless a section says
    // otherwise).
    QVBoxLayout* controls() const { return controls_; }

private:
    QLabel* description_ = nullptr;
    QVBoxLayout* controls_ = nullptr;
};

} // namespace kladdora
