// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows start-up pieces of the host, in plain C++: none of these files
// includes a Qt header, and window handles travel as void*. Compiled into the
// host only on Windows.

#include <optional>
#include <string>
#include <vector>

namespace kladdora::win32 {

// Gives the process a console for its diagnostics: the console of the
// program that started it (a command prompt), else, under a debugger, a
// console of its own. Without either, output goes nowhere as before.
void attachConsole();

// Lets another process (the program already running on the same data, which
// this start asks to show its window) bring its window to the foreground.
void allowForegroundHandOver();

// The calling thread in a single-threaded COM apartment (file dialogs and
// the update framework need it) for the guard's lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_ = false;
};

// The command line as UTF-8 strings, without the program name. An argument
// that is not valid UTF-16 becomes an empty string.
std::vector<std::string> commandLineArguments();

// UTF-8 for a zero-terminated UTF-16 string; empty when it holds an unpaired
// surrogate (or cannot be converted at all).
std::string utf8FromWide(const wchar_t* text);

// Whether the user chose dark apps: the setting "AppsUseLightTheme" of the
// current user is 0. Any other value means light; none when the setting is
// missing or unreadable.
std::optional<bool> userChoseDarkApps();

// Gives the window's title bar the system's app colour mode: dark when the
// user chose dark apps, light otherwise. An unreadable setting leaves the
// window as it is.
void applyTitleBarTheme(void* window);

// The window a native message tells that the system colours changed
// (WM_DWMCOLORIZATIONCOLORCHANGED), else null. `message` points to a MSG.
void* themeChangeWindow(const void* message);

} // namespace kladdora::win32
