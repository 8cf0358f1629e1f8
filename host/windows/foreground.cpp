// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "win32_host.h"

#include <windows.h>

namespace kladdora::win32 {

void allowForegroundHandOver()
{
    // Windows lets only the process the user just started take the
    // foreground. A second start passes that right on before it asks the
    // running program to show its window; in the first start it is unused.
    AllowSetForegroundWindow(ASFW_ANY);
}

} // namespace kladdora::win32

#endif
