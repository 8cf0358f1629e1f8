// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "win32_host.h"

#include <dwmapi.h>
#include <optional>
#include <windows.h>

namespace kladdora::win32 {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, named in SDKs from Windows 11 on.
constexpr DWORD kImmersiveDarkMode = 20;
// WM_DWMCOLORIZATIONCOLORCHANGED.
constexpr UINT kColorizationChanged = 0x0320;

// The user's "AppsUseLightTheme" setting, none when it cannot be read.
std::optional<DWORD> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status
        = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<bool> userChoseDarkApps()
{
    const std::optional<DWORD> light = appsUseLightTheme();
    if (!light)
        return std::nullopt;
    return *light == 0;
}

void applyTitleBarTheme(void* window)
{
    if (window == nullptr)
        return;
    const std::optional<bool> darkApps = userChoseDarkApps();
    if (!darkApps)
        return;
    const BOOL dark = *darkApps ? TRUE : FALSE;
    // Windows before 10 20H1 does not know the attribute and refuses it.
    DwmSetWindowAttribute(static_cast<HWND>(window), kImmersiveDarkMode, &dark, sizeof(dark));
}

void* themeChangeWindow(const void* message)
{
    const auto* msg = static_cast<const MSG*>(message);
    if (msg == nullptr || msg->message != kColorizationChanged)
        return nullptr;
    return msg->hwnd;
}

} // namespace kladdora::win32

#endif
