// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kladdora {

class Preferences;

// The number of decimals of averages on screen: the preference
// "display.averageDecimals", 1 or 2. Anything else stored there, or nothing,
// reads as 1.
class AverageDecimalsSetting : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("display.averageDecimals");

    // 1 and 2 stay as they are; every other number becomes 1.
    static int normalize(int decimals);
    // The stored setting, normalized.
    static int read(const Preferences& preferences);

    explicit AverageDecimalsSetting(std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);

    // The current number; read from the preferences on first use.
    int value() const;

    // Makes `decimals` (normalized) the current number at once, emits
    // `changed` when that is a different number, then stores it.
    void set(int decimals);

signals:
    void changed(int decimals);

private:
    std::shared_ptr<Preferences> preferences_;
    mutable std::optional<int> value_;
};

} // namespace kladdora
