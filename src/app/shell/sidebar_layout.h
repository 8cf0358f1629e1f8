// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

namespace kladdora {

class Preferences;

// Width and form of the sidebar. Immutable: every change makes a new value.
struct SidebarLayout {
    static constexpr double kDefaultWidth = 260;
    static constexpr double kMinWidth = 200;
    static constexpr double kMaxWidth = 420;
    static constexpr double kCollapsedWidth = 60;
    static constexpr int kResizeStripWidth = 6;

    // The width of the expanded sidebar, always within kMinWidth..kMaxWidth.
    double width = kDefaultWidth;
    bool collapsed = false;

    static double clampWidth(double width);

    // The width the sidebar panel takes in its current form.
    double shownWidth() const { return collapsed ? kCollapsedWidth : width; }

    SidebarLayout withWidth(double newWidth) const { return {clampWidth(newWidth), collapsed}; }
    SidebarLayout withCollapsed(bool newCollapsed) const { return {width, newCollapsed}; }

    bool operator==(const SidebarLayout&) const = default;
};

// Holds the current sidebar layout for the run. The initial value is read
// once from the preferences ("sidebar.width", "sidebar.collapsed"); after
// that only saveWidth, resetWidth and toggleCollapsed write to them, so a
// drag changes the width freely and is stored once, when it ends.
class SidebarLayoutNotifier : public QObject {
    Q_OBJECT
public:
    static inline const char* const kWidthKey = "sidebar.width";
    static inline const char* const kCollapsedKey = "sidebar.collapsed";

    explicit SidebarLayoutNotifier(std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);

    const SidebarLayout& layout() const { return layout_; }

    // Sets the width, clamped; keeps the form; does not save.
    void resize(double width);
    // Writes the current width to the preferences.
    void saveWidth();
    // Back to the default width, saved.
    void resetWidth();
    // Flips the form and saves it; the width stays.
    void toggleCollapsed();

signals:
    void layoutChanged(const kladdora::SidebarLayout& layout);

private:
    void set(const SidebarLayout& layout);

    std::shared_ptr<Preferences> preferences_;
    SidebarLayout layout_;
};

} // namespace kladdora
