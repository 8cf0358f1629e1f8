// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles the Windows theme filter on Linux (it is used only by the host on
// Windows).
#include "host/windows_theme_filter.h"

namespace kladdora {

QAbstractNativeEventFilter* makeWindowsThemeFilterForCompileCheck()
{
    return new WindowsThemeFilter;
}

} // namespace kladdora
