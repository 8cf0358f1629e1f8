// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/providers/average_decimals_setting.h"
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
