// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows program that uses every function of host/windows, linked with
// MinGW-w64 against the libraries the host names: every Win32 function
// they call is found. It is built, never run.
#include "host/windows/sparkle_updater.h"
#include "host/windows/win32_host.h"

int main()
{
    kladdora::win32::attachConsole();
    const kladdora::win32::ComApartment com;
    const std::vector<std::string> arguments = kladdora::win32::commandLineArguments();
    kladdora::win32::applyTitleBarTheme(kladdora::win32::themeChangeWindow(nullptr));
    if (kladdora::win32::hasUpdatePublicKey()) {
        if (auto updater = kladdora::win32::SparkleUpdater::load("https://example.org/windows/appcast.xml", [] {}))
            updater->check(false);
    }
    return static_cast<int>(arguments.size() + kladdora::win32::utf8FromWide(L"x").size());
}
