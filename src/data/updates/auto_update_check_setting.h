// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kladdora {

class Preferences;

// Whether the program looks for updates by itself once a day: the
// preference "updates.autoCheck", true when nothing (or nothing readable) is
// stored.
class AutoUpdateCheckSetting : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("updates.autoCheck");

    explicit AutoUpdateCheckSetting(std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);

    bool value() const;
    // Makes `on` the current value at once, emits `changed` when it differs,
    // then stores it.
    void set(bool on);

signals:
    void changed(bool on);

private:
    std::shared_ptr<Preferences> preferences_;
    bool value_;
};

} // namespace kladdora
