// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/average_format.h"

#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kladdora {

AverageFormatScope::AverageFormatScope(AverageDecimalsSetting* setting, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (setting) {
        decimals_ = setting->value();
        connect(setting, &AverageDecimalsSetting::changed, this, &AverageFormatScope::setDecimals);
    }
}

AverageFormatScope::~AverageFormatScope()
{
    // The children, askers among them, are deleted by ~QWidget, after the
    // watcher table is gone: they must not reach it any more.
    for (const Watcher& watcher : std::as_const(watchers_))
        disconnect(watcher.onDestroyed);
}

void AverageFormatScope::setContent(QWidget* content)
{
    if (content == content_)
        return;
    delete content_.data();
    content_ = content;
    if (content)
        layout()->addWidget(content);
}

AverageFormatScope* AverageFormatScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<AverageFormatScope*>(const_cast<QWidget*>(w)))
            return scope;
    }
    return nullptr;
}

int AverageFormatScope::decimalsFor(const QWidget* widget)
{
    const AverageFormatScope* scope = of(widget);
    return scope ? scope->decimals_ : 1;
}

int AverageFormatScope::watch(QWidget* asker, Rebuild rebuild)
{
    AverageFormatScope* scope = of(asker);
    if (!scope)
        return 1;
    auto it = scope->watchers_.find(asker);
    if (it == scope->watchers_.end()) {
        const auto onDestroyed
            = connect(asker, &QObject::destroyed, scope, [scope](QObject* gone) { scope->watchers_.remove(gone); });
        it = scope->watchers_.insert(asker, Watcher {scope->nextOrder_++, {}, onDestroyed});
    }
    it->rebuild = std::move(rebuild);
    return scope->decimals_;
}

void AverageFormatScope::setDecimals(int decimals)
{
    if (decimals == decimals_)
        return;
    decimals_ = decimals;

    // Tell the askers in the order they first asked. A rebuild may destroy
    // other askers or ask again, so work from a snapshot and look each one up
    // before calling it.
    std::vector<std::pair<quint64, const QObject*>> order;
    order.reserve(static_cast<std::size_t>(watchers_.size()));
    for (auto it = watchers_.cbegin(); it != watchers_.cend(); ++it)
        order.emplace_back(it->order, it.key());
    std::sort(order.begin(), order.end());
    for (const auto& [position, key] : order) {
        const auto it = watchers_.constFind(key);
        if (it == watchers_.cend() || it->order != position)
            continue;
        const Rebuild rebuild = it->rebuild; // the rebuild may replace itself
        rebuild(decimals);
    }
    emit decimalsChanged(decimals);
}

} // namespace kladdora
