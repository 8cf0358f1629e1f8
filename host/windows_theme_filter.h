// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Follows the system's app colour mode in the title bars: the host installs
// this filter on Windows, which recolours a window when the system tells it
// that its colours changed.

#include "host/windows/win32_host.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>

namespace kladdora {

class WindowsThemeFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType == "windows_generic_MSG") {
            if (void* window = win32::themeChangeWindow(message))
                win32::applyTitleBarTheme(window);
        }
        return false;
    }
};

} // namespace kladdora
