#pragma once

#include "domain/number_text.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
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

// Wraps a page and hands the setting's current number of decimals to every
// widget below it. A widget reads the number with `decimalsFor` (a plain
// lookup) or with `watch`, which also has it told of every change, so that
// exactly the widgets that asked rebuild.
class AverageFormatScope : public QWidget {
    Q_OBJECT
public:
    using Rebuild = std::function<void(int decimals)>;

    explicit AverageFormatScope(AverageDecimalsSetting* setting, QWidget* parent = nullptr);
    ~AverageFormatScope() override;

    // Lays `content` out to fill the scope, replacing (and deleting) the
    // previous content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    int decimals() const { return decimals_; }

    // The nearest scope above `widget` (or `widget` itself), walking up the
    // parent widgets; null when there is none.
    static AverageFormatScope* of(const QWidget* widget);

    // The number of decimals for `widget`: its scope's number, 1 when there is
    // no scope above it.
    static int decimalsFor(const QWidget* widget);

    // Like `decimalsFor`, and from now on `rebuild` is called with the new
    // number whenever the scope's number changes, until `asker` is destroyed.
    // Asking again replaces the earlier callback, so an asker that asks again
    // while rebuilding is still told once per change. Ask once the widget sits
    // below the scope: a widget without a scope above it gets 1 and is never
    // told.
    static int watch(QWidget* asker, Rebuild rebuild);

signals:
    void decimalsChanged(int decimals);

private:
    void setDecimals(int decimals);

    struct Watcher {
        quint64 order;
        Rebuild rebuild;
        QMetaObject::Connection onDestroyed;
    };

    QPointer<QWidget> content_;
    int decimals_ = 1;
    quint64 nextOrder_ = 0;
    QHash<const QObject*, Watcher> watchers_;
};

// An average for `widget` with the decimals of its scope ("–" for none).
inline QString formatAverage(const QWidget* widget, std::optional<double> average)
{
    return formatAverage(average, AverageFormatScope::decimalsFor(widget));
}

} // namespace kladdora
