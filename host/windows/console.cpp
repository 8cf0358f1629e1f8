// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "win32_host.h"

#include <cstdio>
#include <iostream>
#include <windows.h>

namespace kladdora::win32 {

namespace {

// Whether the process already has somewhere to write to on that handle (a
// file or pipe the parent redirected it to).
bool hasStdHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void attachConsole()
{
    // A redirected stream stays where the parent sent it.
    const bool outRedirected = hasStdHandle(STD_OUTPUT_HANDLE);
    const bool errRedirected = hasStdHandle(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole())
            return;
    }
    // A GUI program starts without working streams: they write to the
    // console only once reopened on it.
    FILE* stream = nullptr;
    if (!outRedirected && freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        return;
    if (!errRedirected && freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        return;
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    std::wcout.clear();
    std::wcerr.clear();
    std::wclog.clear();
}

} // namespace kladdora::win32

#endif
