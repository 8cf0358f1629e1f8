// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace kladdora {

// The program's small key-value preferences ("sidebar.width",
// "display.averageDecimals", ...). Loaded once at start-up and handed to every
// reader as the same instance, so settings can be read synchronously.
class Preferences : public QObject {
    Q_OBJECT
public:
    // The platform's store (organisation "net.vostrel", application "Kladdora").
    static std::shared_ptr<Preferences> loadDefault();
    // An INI file at `path`; used by tests and tools to stay away from the user's settings.
    static std::shared_ptr<Preferences> loadFile(const QString& path);

    explicit Preferences(std::unique_ptr<QSettings> settings);

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    // Typed reads: `fallback` when the key is missing or holds something unreadable.
    double getDouble(const QString& key, double fallback) const;
    int getInt(const QString& key, int fallback) const;
    bool getBool(const QString& key, bool fallback) const;

    // Stores and flushes the value, then emits `changed(key)`.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

signals:
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace kladdora
