// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "win32_host.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace kladdora::win32 {

// Turns the process's UTF-16 command line into UTF-8 strings, one word at a time, with failure
// showing only as an empty string or an empty list.
std::string utf8FromWide(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0')
        return {};
    // The length includes the terminating zero.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    // Room for the zero too: "ä" measures 3, two bytes and the terminator, and the resize below
    // leaves 2.
    std::string result(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, result.data(), size, nullptr, nullptr) != size)
        return {};
    result.resize(static_cast<std::size_t>(size) - 1);
    return result;
}

std::vector<std::string> commandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return arguments;
    // words[0] is the program.
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromWide(words[i]));
    // The array and its strings are one block, freed by this single call once the words are
    // copied.
    LocalFree(words);
    return arguments;
}

} // namespace kladdora::win32

#endif
