// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/sidebar_layout.h"

#include "data/storage/preferences.h"

#include <algorithm>
#include <cmath>

namespace kladdora {

// Holds the sidebar's width and form as one value and stores them in the preferences. Each change
// after construction goes through set, which swaps the value and tells the listeners. Methods that
// also save do so after set, because they write what layout_ then holds.
double SidebarLayout::clampWidth(double width)
{
    // NaN compares false with both limits, so std::clamp would hand it back unchanged.
    if (std::isnan(width))
        return kDefaultWidth;
    return std::clamp(width, kMinWidth, kMaxWidth);
}

SidebarLayoutNotifier::SidebarLayoutNotifier(std::shared_ptr<Preferences> preferences, QObject* parent)
    : QObject(parent)
    , preferences_(std::move(preferences))
{
    const QString widthKey = QString::fromLatin1(kWidthKey);
    const QString collapsedKey = QString::fromLatin1(kCollapsedKey);
    // A stored width outside the limits is shown clamped; the stored value
    // itself stays until the next save.
    layout_.width = SidebarLayout::clampWidth(preferences_->getDouble(widthKey, SidebarLayout::kDefaultWidth));
    layout_.collapsed = preferences_->getBool(collapsedKey, false);
}

void SidebarLayoutNotifier::resize(double width)
{
    set(layout_.withWidth(width));
}

void SidebarLayoutNotifier::saveWidth()
{
    preferences_->setValue(QString::fromLatin1(kWidthKey), layout_.width);
}

void SidebarLayoutNotifier::resetWidth()
{
    set(layout_.withWidth(SidebarLayout::kDefaultWidth));
    saveWidth();
}

void SidebarLayoutNotifier::toggleCollapsed()
{
    set(layout_.withCollapsed(!layout_.collapsed));
    preferences_->setValue(QString::fromLatin1(kCollapsedKey), layout_.collapsed);
}

void SidebarLayoutNotifier::set(const SidebarLayout& layout)
{
    // A drag beyond a limit repeats the same value: 450 and then 500 both clamp to 420, and the
    // second sends no signal.
    if (layout == layout_)
        return;
    layout_ = layout;
    emit layoutChanged(layout_);
}

} // namespace kladdora
