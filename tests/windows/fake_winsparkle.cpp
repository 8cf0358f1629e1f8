// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for WinSparkle.dll with the functions the host declares
// (host/windows/sparkle_updater.cpp). It records every call, one line each,
// in "calls.log" beside itself, together with what the framework would see
// at that moment: the "CheckForUpdates" setting under the registry key the
// framework derives from the program's version resource
// (Software\<CompanyName>\<ProductName>\WinSparkle) and, at init, whether
// the program carries the update public key. A check with UI asks the
// program to shut down from a thread of its own, as the framework does
// before it installs an update.
// Built with -DKLADDORA_FAKE_SPARKLE_INCOMPLETE, it lacks
// win_sparkle_check_update_without_ui.
#include <string>
#include <vector>
#include <windows.h>

namespace {

using ShutdownRequestCallback = void(__cdecl*)();
ShutdownRequestCallback shutdownRequestCallback = nullptr;

std::wstring directoryOf(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// A string of the program's version resource, in its first translation.
std::wstring programVersionString(const wchar_t* name)
{
    std::wstring program(MAX_PATH, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    if (size == 0)
        return {};
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.data()))
        return {};
    void* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translations, &length)
        || length < 2 * sizeof(WORD))
        return {};
    const auto* translation = static_cast<const WORD*>(translations);
    wchar_t query[128];
    wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    void* value = nullptr;
    if (!VerQueryValueW(info.data(), query, &value, &length) || length == 0)
        return {};
    return static_cast<const wchar_t*>(value);
}

std::string checkForUpdatesSetting()
{
    const std::wstring company = programVersionString(L"CompanyName");
    const std::wstring product = programVersionString(L"ProductName");
    if (company.empty() || product.empty())
        return "no version resource";
    const std::wstring key = L"Software\\" + company + L"\\" + product + L"\\WinSparkle";
    DWORD type = 0;
    BYTE data[256] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, key.c_str(), L"CheckForUpdates", RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return "missing";
    if (status != ERROR_SUCCESS)
        return "unreadable";
    if (type == REG_SZ)
        return "REG_SZ \"" + utf8(reinterpret_cast<const wchar_t*>(data)) + "\"";
    if (type == REG_DWORD)
        return "REG_DWORD " + std::to_string(*reinterpret_cast<const DWORD*>(data));
    return "type " + std::to_string(type);
}

void record(const std::string& call)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&record), &self);
    const std::wstring log = directoryOf(self) + L"calls.log";
    const std::string line = call + " | CheckForUpdates: " + checkForUpdatesSetting() + "\n";
    const HANDLE file = CreateFileW(
        log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

DWORD WINAPI requestShutdown(void*)
{
    if (shutdownRequestCallback != nullptr)
        shutdownRequestCallback();
    return 0;
}

} // namespace

extern "C" {

__declspec(dllexport) void __cdecl win_sparkle_set_appcast_url(const char* url)
{
    record(std::string("win_sparkle_set_appcast_url(\"") + (url != nullptr ? url : "(null)") + "\")");
}

__declspec(dllexport) void __cdecl win_sparkle_set_shutdown_request_callback(ShutdownRequestCallback callback)
{
    shutdownRequestCallback = callback;
    record(
        std::string("win_sparkle_set_shutdown_request_callback(") + (callback != nullptr ? "callback" : "null") + ")");
}

__declspec(dllexport) void __cdecl win_sparkle_init()
{
    const bool key = FindResourceW(nullptr, L"DSAPUB", L"DSAPEM") != nullptr;
    record(std::string("win_sparkle_init() public key: ") + (key ? "present" : "absent"));
}

__declspec(dllexport) void __cdecl win_sparkle_check_update_with_ui()
{
    record("win_sparkle_check_update_with_ui()");
    const HANDLE thread = CreateThread(nullptr, 0, &requestShutdown, nullptr, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

#ifndef KLADDORA_FAKE_SPARKLE_INCOMPLETE
__declspec(dllexport) void __cdecl win_sparkle_check_update_without_ui()
{
    record("win_sparkle_check_update_without_ui()");
}
#endif

__declspec(dllexport) void __cdecl win_sparkle_cleanup()
{
    shutdownRequestCallback = nullptr;
    record("win_sparkle_cleanup()");
}

} // extern "C"
