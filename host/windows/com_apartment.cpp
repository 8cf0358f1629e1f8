// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "win32_host.h"

#include <objbase.h>
#include <windows.h>

namespace kladdora::win32 {

ComApartment::ComApartment()
{
    // S_FALSE (already initialised the same way) needs its CoUninitialize
    // too; RPC_E_CHANGED_MODE (another apartment) does not.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (initialised_)
        CoUninitialize();
}

} // namespace kladdora::win32

#endif
