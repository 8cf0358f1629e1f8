// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows GUI program, as the host is, that attaches the console the way
// the host does and then writes to both standard streams through C stdio and
// the C++ streams. host_checks.exe starts it with the streams redirected and
// reads what arrives.
#include "host/windows/win32_host.h"

#include <cstdio>
#include <iostream>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    kladdora::win32::attachConsole();
    std::printf("stdout from printf\n");
    std::cout << "stdout from std::cout" << std::endl;
    std::fprintf(stderr, "stderr from fprintf\n");
    std::cerr << "stderr from std::cerr" << std::endl;
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}
