// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the Windows parts of the host (host/windows) for real: under Wine in
// the Linux test suite, or on Windows itself. One named check per start,
//   host_checks.exe <check> [expected values]
// prints one line per case ("ok" or "FAILED" with what differed) and exits
// with 0 only when every case holds. Several checks start this program
// again, or console_child.exe, as a child with a prepared command line,
// redirected streams or a DLL placed beside it, which is how the host meets
// these situations; "--child ..." selects what a child does.
#include "host/windows/sparkle_updater.h"
#include "host/windows/win32_host.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace win32 = kladdora::win32;

// Holds the checks, the helpers that start child processes for them and the code those children
// run. wmain() picks one check by name; the check compares values through expectEqual(), which
// counts mismatches here, and the count decides the exit code. Where a check needs another
// process, runChild() starts it and collects its output, and the parent compares that text line by
// line. A child's printed lines are thus a protocol: changing one in the child means changing the
// expectation in the parent.
int failures = 0;

// Compares as text, so that a failed case can print both sides. Other types are turned into
// strings by the caller.
void expectEqual(const std::string& name, const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        std::printf("ok      %s\n", name.c_str());
    } else {
        std::printf("FAILED  %s\n  expected: %s\n  actual:   %s\n", name.c_str(), expected.c_str(), actual.c_str());
        ++failures;
    }
    // Redirected output is buffered; flushing after each case keeps the results so far if a later
    // case crashes.
    std::fflush(stdout);
}

// Goes through expectEqual() so that it counts and prints alike. A false condition with the detail
// "exit code 99" shows as "false (exit code 99)" against the expected "true".
void expectTrue(const std::string& name, bool condition, const std::string& detail = {})
{
    expectEqual(name, condition ? "true" : "false" + (detail.empty() ? "" : " (" + detail + ")"), "true");
}

// Hex bytes, so that a difference in any byte shows whatever the console's
// code page.
std::string hex(const std::string& bytes)
{
    std::string text;
    char digits[4];
    // Taken as unsigned, the byte 0xc3 prints as c3; as a negative char it would be widened to
    // ffffffc3 and cut to fit the buffer.
    for (const unsigned char byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    // The brackets make an empty string visible, as "[]".
    return "[" + text + "]";
}

// Keeps ASCII and puts '?' for every other code unit, so it suits check names and version numbers
// but not arguments whose exact text matters.
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (const wchar_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// Widens byte by byte, which is right only for ASCII: a UTF-8 sequence would come out as several
// characters.
std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring programPath()
{
    std::wstring path(MAX_PATH, L'\0');
    // The call returns the length without the terminator, so the resize removes the unused rest of
    // the buffer.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::wstring programDirectory()
{
    const std::wstring path = programPath();
    // The separator is kept, so a file name can be appended directly.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// A file that cannot be opened reads as empty. The updater checks rely on this: no calls.log means
// that no call was recorded.
std::string readFile(const std::wstring& path)
{
    const HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    // At the end of a file ReadFile succeeds with zero bytes, so the count has to be tested as
    // well.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    return content;
}

bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Works depth first, because RemoveDirectoryW removes only empty directories. A directory that
// does not exist is no error, which freshDirectory() needs on a first run.
void removeTree(const std::wstring& directory)
{
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Following ".." would climb out of the directory and delete its siblings.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = directory + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(directory.c_str());
}

// A fresh directory for one check beside this program.
std::wstring freshDirectory(const std::wstring& name)
{
    // CreateDirectoryW makes one level at a time, so the shared "work" directory comes first. That
    // it may already exist does not matter.
    const std::wstring root = programDirectory() + L"work";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring directory = root + L"\\" + name;
    removeTree(directory);
    CreateDirectoryW(directory.c_str(), nullptr);
    return directory;
}

// Splits at LF and drops a CR before it, so text mode output compares equal. A final line end adds
// no empty entry: "a\r\nb\n" gives "a" and "b", while an empty line in the middle is kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

// Puts every part on an indented line of its own, so a failed comparison of whole lists stays
// readable. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += "\n    " + part;
    return text;
}

// Where a child's standard output and error go.
enum class Sink { Pipe, File, None };

// exitCode is 0 for a child that never started too, so it means something only together with
// started.
struct ChildRun {
    bool started = false;
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

// Starts `application` with `commandLine` in `directory` (null: this one),
// its standard output and error sent as asked, waits for it and returns
// what it wrote.
ChildRun runChild(const std::wstring& application, std::wstring commandLine, const std::wstring& directory,
    Sink out = Sink::Pipe, Sink err = Sink::Pipe)
{
    ChildRun run;
    // The child can use only handles marked as inheritable, so the pipes and files are created
    // with this.
    SECURITY_ATTRIBUTES inheritable {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnds[2] = {nullptr, nullptr};
    HANDLE writeEnds[2] = {nullptr, nullptr};
    std::wstring files[2];
    const Sink sinks[2] = {out, err};
    for (int i = 0; i < 2; ++i) {
        if (sinks[i] == Sink::Pipe) {
            CreatePipe(&readEnds[i], &writeEnds[i], &inheritable, 0);
            // The reading end stays with this process; the child gets only the end it writes to.
            SetHandleInformation(readEnds[i], HANDLE_FLAG_INHERIT, 0);
        } else if (sinks[i] == Sink::File) {
            // The stream index and the process ID keep the two streams, and checks running at the
            // same time, out of each other's files. The "work" directory must exist by now.
            files[i] = programDirectory() + L"work\\stream" + std::to_wstring(i) + L"-"
                + std::to_wstring(GetCurrentProcessId()) + L".txt";
            writeEnds[i] = CreateFileW(files[i].c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                FILE_ATTRIBUTE_NORMAL, nullptr);
        }
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    // With this flag the three handles below are passed on as they are, so Sink::None gives the
    // child a null handle instead of this program's stream.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnds[0];
    startup.hStdError = writeEnds[1];
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into the command line, hence the copy taken by value and passed as
    // a mutable buffer.
    run.started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
        directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    // A pipe reports its end only when every writing handle is closed. If this process kept its
    // own, the read loop below would wait forever.
    for (HANDLE& end : writeEnds) {
        if (end != nullptr)
            CloseHandle(end);
    }
    std::string* texts[2] = {&run.out, &run.err};
    if (run.started) {
        // The children write a few lines, far less than a pipe holds.
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            // A child that hangs for a minute is ended with exit code 99, so that callers asking
            // for 0 fail. Termination is asynchronous, so the second wait makes sure that the
            // process is gone before its exit code and output are read.
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        for (int i = 0; i < 2; ++i) {
            if (readEnds[i] != nullptr) {
                char buffer[4096];
                DWORD read = 0;
                while (ReadFile(readEnds[i], buffer, sizeof(buffer), &read, nullptr) && read > 0)
                    texts[i]->append(buffer, read);
            } else if (!files[i].empty()) {
                *texts[i] = readFile(files[i]);
            }
        }
    }
    // Runs whether or not the child started, as pipes and files were created before the attempt.
    for (int i = 0; i < 2; ++i) {
        if (readEnds[i] != nullptr)
            CloseHandle(readEnds[i]);
        if (!files[i].empty())
            DeleteFileW(files[i].c_str());
    }
    return run;
}

std::wstring quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// Checks ---------------------------------------------------------------------

void checkUtf8FromWide()
{
    struct Case {
        const char* name;
        const wchar_t* text;
        std::string utf8;
    };
    // Text with an unpaired surrogate converts to an empty string as a whole: the valid "ab"
    // before it is not kept. Some literals are split because a hex escape takes every hex digit
    // that follows, and "\xbc" directly before "ber" would swallow the b and the e.
    const Case cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"plain", L"Klasse 7b", "Klasse 7b"},
        {"umlauts", L"\u00c4rger \u00fcber \u00d6l",
            "\xc3\x84rger \xc3\xbc"
            "ber \xc3\x96l"},
        {"sharp s", L"Stra\u00dfe",
            "Stra\xc3\x9f"
            "e"},
        {"emoji (surrogate pair)", L"\U0001F600", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate",
            L"ab\xd800"
            "cd",
            ""},
        {"unpaired low surrogate", L"ab\xdc00", ""},
        {"surrogates swapped", L"\xde00\xd83d", ""},
    };
    for (const Case& c : cases)
        expectEqual(c.name, hex(win32::utf8FromWide(c.text)), hex(c.utf8));
}

// The child side of checkCommandLineArguments: each argument as hex.
int printArguments()
{
    // Hex is plain ASCII, so neither a code page nor a line break inside an argument can disturb
    // the one line per argument that the parent counts.
    for (const std::string& argument : win32::commandLineArguments())
        std::printf("%s\n", hex(argument).c_str());
    return 0;
}

void checkCommandLineArguments()
{
    struct Case {
        const char* name;
        std::wstring commandLine;
        std::string argument;
    };
    // Each case pairs the raw piece of command line with the argument it must become. Two
    // backslashes before the closing quote stand for one, and the quote still ends the argument.
    // The malformed argument becomes empty but keeps its place, which the case after it shows.
    const Case cases[] = {
        {"umlauts", L"Gr\u00fc\u00dfe-\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc",
            "Gr\xc3\xbc\xc3\x9f"
            "e-\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x96\xc3\x9c"},
        {"sharp s", L"\u00df", "\xc3\x9f"},
        {"emoji", L"\U0001F4DA", "\xf0\x9f\x93\x9a"},
        {"empty argument", L"\"\"", ""},
        {"spaces and quotes", L"\"Klasse 7b \\\"neu\\\"\"", "Klasse 7b \"neu\""},
        {"backslashes before a quote", L"\"C:\\Daten\\\\\"", "C:\\Daten\\"},
        {"unpaired surrogate",
            L"Note\xd800"
            L"1",
            ""},
        {"after the unpaired surrogate", L"letztes", "letztes"},
    };
    std::wstring commandLine = quoted(programPath()) + L" --child arguments";
    for (const Case& c : cases)
        commandLine += L" " + c.commandLine;
    const ChildRun run = runChild(programPath(), commandLine, {});
    expectTrue("child started", run.started);
    const std::vector<std::string> received = lines(run.out);
    // The child prints its two mode arguments too, so the eight cases make ten lines, and case i
    // is found at line i + 2.
    expectEqual("argument count", std::to_string(received.size()), std::to_string(2 + std::size(cases)));
    expectEqual("first arguments", received.size() >= 2 ? received[0] + " " + received[1] : "",
        hex("--child") + " " + hex("arguments"));
    // A missing line is reported as "(none)" instead of being read past the end of the list.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        expectEqual(cases[i].name, i + 2 < received.size() ? received[i + 2] : "(none)", hex(cases[i].argument));
}

void checkConsoleOutput()
{
    struct Case {
        const char* name;
        Sink out;
        Sink err;
    };
    const Case cases[] = {
        {"both streams to pipes", Sink::Pipe, Sink::Pipe},
        {"both streams to files", Sink::File, Sink::File},
        {"output to a pipe, errors not redirected", Sink::Pipe, Sink::None},
        {"output to a file, errors not redirected", Sink::File, Sink::None},
    };
    // Called for its side effect: it creates "work", where runChild() puts the files of redirected
    // streams.
    freshDirectory(L"console");
    const std::wstring child = programDirectory() + L"console_child.exe";
    for (const Case& c : cases) {
        const ChildRun run = runChild(child, quoted(child), {}, c.out, c.err);
        // With no error stream the child still has to finish with 0, and its standard output must
        // arrive whole.
        expectTrue(std::string(c.name) + ": child ran", run.started && run.exitCode == 0);
        // Text mode ends the lines with CR LF.
        expectEqual(
            std::string(c.name) + ": standard output", run.out, "stdout from printf\r\nstdout from std::cout\r\n");
        // Nothing is collected for Sink::None, so there is no text to compare.
        if (c.err != Sink::None) {
            expectEqual(
                std::string(c.name) + ": standard error", run.err, "stderr from fprintf\r\nstderr from std::cerr\r\n");
        }
    }
}

// The calling thread's apartment, probed without changing it.
std::string apartment()
{
    // The result of asking for a single-threaded apartment tells what the thread had: S_OK means
    // none, S_FALSE the same kind already, and RPC_E_CHANGED_MODE a multithreaded one.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (result == RPC_E_CHANGED_MODE)
        return "multithreaded";
    // S_OK and S_FALSE each add a reference that has to be given back, or the probe would itself
    // keep the apartment alive. A refused call added none, so the return above needs no release.
    if (SUCCEEDED(result))
        CoUninitialize();
    if (result == S_OK)
        return "none";
    if (result == S_FALSE)
        return "single-threaded";
    return "error";
}

// Runs `body` on a new thread, which starts outside any apartment.
void onNewThread(const std::function<void()>& body)
{
    // The thread gets a pointer to the caller's function object, which stays valid because this
    // function waits for the thread to end.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            (*static_cast<const std::function<void()>*>(parameter))();
            return 0;
        },
        const_cast<std::function<void()>*>(&body), 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void checkComApartment()
{
    // COM is initialised per thread, so each scenario has a thread of its own and cannot inherit
    // the state of the one before.
    onNewThread([] {
        expectEqual("one guard: before", apartment(), "none");
        {
            const win32::ComApartment guard;
            expectEqual("one guard: while it lives", apartment(), "single-threaded");
        }
        expectEqual("one guard: after", apartment(), "none");
    });
    onNewThread([] {
        {
            const win32::ComApartment outer;
            {
                // The inner guard enters an apartment the thread already has; when it goes, it may
                // give back only its own reference and not the outer one's.
                const win32::ComApartment inner;
                expectEqual("two guards: while both live", apartment(), "single-threaded");
            }
            expectEqual("two guards: after the second", apartment(), "single-threaded");
        }
        expectEqual("two guards: after both", apartment(), "none");
    });
    onNewThread([] {
        expectTrue("multithreaded thread: set up", SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            // The guard cannot change a multithreaded thread, so it holds nothing to release. If
            // it released all the same, the probe after it would report "none".
            const win32::ComApartment guard;
            expectEqual("multithreaded thread: guard leaves it", apartment(), "multithreaded");
        }
        expectEqual("multithreaded thread: after the guard", apartment(), "multithreaded");
        // Balances the set-up of this thread. That "none" follows shows that the guard left no
        // extra reference behind.
        CoUninitialize();
        expectEqual("multithreaded thread: after its own release", apartment(), "none");
    });
}

constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void checkTitleBarTheme()
{
    struct Case {
        const char* name;
        std::optional<DWORD> type;
        std::wstring data;
        std::optional<bool> dark;
    };
    // Packs the four bytes of a number into two 16-bit characters, so that one field can hold the
    // data of numbers and strings alike.
    const auto dword = [](DWORD value) { return std::wstring(reinterpret_cast<const wchar_t*>(&value), 2); };
    // Zero means dark and any other number light. A missing value or one of the wrong type gives
    // no answer, which is different from light. The string case has length 2 to include its
    // terminator.
    const Case cases[] = {
        {"AppsUseLightTheme 0", REG_DWORD, dword(0), true},
        {"AppsUseLightTheme 1", REG_DWORD, dword(1), false},
        {"AppsUseLightTheme 2", REG_DWORD, dword(2), false},
        {"AppsUseLightTheme missing", std::nullopt, {}, std::nullopt},
        {"AppsUseLightTheme a string", REG_SZ, std::wstring(L"0", 2), std::nullopt},
    };
    // A real window, message-only: Wine without a display creates no other.
    const HWND window = CreateWindowExW(
        0, L"STATIC", L"title bar", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    expectTrue("window created", window != nullptr);
    const auto text = [](std::optional<bool> dark) { return !dark ? "left as it is" : *dark ? "dark" : "light"; };
    for (const Case& c : cases) {
        // Every case starts without the value, so nothing of the previous case remains for the one
        // where it is missing.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
        if (c.type) {
            RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", *c.type, c.data.data(),
                static_cast<DWORD>(c.data.size() * sizeof(wchar_t)));
        }
        expectEqual(c.name, text(win32::userChoseDarkApps()), text(c.dark));
        // Called for each setting only to see that it returns, with a real window and with none;
        // what it does to the window is not read back.
        win32::applyTitleBarTheme(window);
        win32::applyTitleBarTheme(nullptr);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
    DestroyWindow(window);
    expectTrue("title bar applied without a crash", true);
}

void checkThemeChangeMessage()
{
    // A made-up handle is enough, because the check only compares the handle it gets back.
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    MSG colours {};
    colours.hwnd = window;
    colours.message = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED
    // The copy keeps the window handle, so only the message number can be the reason that no
    // window is named.
    MSG settings = colours;
    settings.message = WM_SETTINGCHANGE;
    expectTrue("colour change names its window", win32::themeChangeWindow(&colours) == window);
    expectTrue("other message names none", win32::themeChangeWindow(&settings) == nullptr);
    expectTrue("no message names none", win32::themeChangeWindow(nullptr) == nullptr);
}

// The child side of the updater checks: loads the framework as the host
// does and, when that gives a backend, checks with and without UI.
LONG shutdownRequests = 0;

// Prints the lines that noBackend() and checkUpdaterCallOrder() expect word for word. Without a
// backend both checks are skipped, but the last two lines are printed all the same.
int runUpdater(const std::string& feed)
{
    // The fake makes the shutdown request from another thread, hence the interlocked count.
    std::unique_ptr<win32::SparkleUpdater> updater
        = win32::SparkleUpdater::load(feed, [] { InterlockedIncrement(&shutdownRequests); });
    std::printf("backend: %s\n", updater ? "yes" : "no");
    if (updater) {
        updater->check(true);
        updater->check(false);
        // The updater is destroyed before the report, so that the last line tells whether it
        // unloaded the library.
        updater.reset();
    }
    std::printf("shutdown requests: %ld\n", shutdownRequests);
    std::printf("library still loaded: %s\n", GetModuleHandleW(L"WinSparkle.dll") != nullptr ? "yes" : "no");
    return 0;
}

// Travels to the child on its command line and is expected back in the first call the fake
// records.
constexpr char feed[] = "https://updates.example.org/windows/appcast.xml";

// What a run leaves behind: the child's printed lines, the calls logged beside the program, and
// whether a log appeared in the current directory, where a library loaded from there would write
// it.
struct UpdaterRun {
    std::vector<std::string> report;
    std::vector<std::string> calls;
    bool currentDirectoryLogExists = false;
};

// Gives a copy of this program the update public key a release build
// carries (resource "DSAPUB" of type "DSAPEM"), here a stand-in text.
bool addPublicKey(const std::wstring& program)
{
    static constexpr char key[] = "-----BEGIN PUBLIC KEY-----\nstand-in\n-----END PUBLIC KEY-----\n";
    const HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
    if (update == nullptr)
        return false;
    // The size leaves out the terminator, so the resource holds only the text.
    const bool added = UpdateResourceW(update, L"DSAPEM", L"DSAPUB", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
        const_cast<char*>(key), sizeof(key) - 1);
    // The second argument discards the update if adding failed; the handle is closed either way.
    // Success needs both the addition and the write.
    return EndUpdateResourceW(update, !added) && added;
}

// Runs a copy of this program in a fresh directory, beside the fake
// `besideProgram` as WinSparkle.dll unless empty, from a current directory
// that holds the fake `inCurrent` as WinSparkle.dll unless empty.
UpdaterRun runUpdaterChild(const std::wstring& name, const std::wstring& besideProgram, const std::wstring& inCurrent,
    bool withPublicKey = false)
{
    const std::wstring work = freshDirectory(name);
    const std::wstring programDir = work + L"\\program";
    const std::wstring currentDir = work + L"\\current";
    CreateDirectoryW(programDir.c_str(), nullptr);
    CreateDirectoryW(currentDir.c_str(), nullptr);
    // A copy is run because the library is placed beside the program and the key is written into
    // its file, which must not happen to the running original.
    const std::wstring program = programDir + L"\\host_checks.exe";
    expectTrue("program copied", CopyFileW(programPath().c_str(), program.c_str(), FALSE));
    if (withPublicKey)
        expectTrue("public key added to the copy", addPublicKey(program));
    if (!besideProgram.empty()) {
        expectTrue("fake placed beside the program",
            CopyFileW((programDirectory() + besideProgram).c_str(), (programDir + L"\\WinSparkle.dll").c_str(), FALSE));
    }
    if (!inCurrent.empty()) {
        expectTrue("fake placed in the current directory",
            CopyFileW((programDirectory() + inCurrent).c_str(), (currentDir + L"\\WinSparkle.dll").c_str(), FALSE));
    }
    // The child's current directory differs from its program directory, so that the two places a
    // library could come from can be told apart.
    const ChildRun run = runChild(program, quoted(program) + L" --child updater " + wide(feed), currentDir);
    expectTrue("child ran", run.started && run.exitCode == 0, "exit code " + std::to_string(run.exitCode));
    // The fake logs beside itself, so the place of calls.log shows which copy was loaded.
    return {lines(run.out), lines(readFile(programDir + L"\\calls.log")), fileExists(currentDir + L"\\calls.log")};
}

// The whole report of a child that got no updater: nothing requested a shutdown and no library
// stayed in memory.
std::vector<std::string> noBackend()
{
    return {"backend: no", "shutdown requests: 0", "library still loaded: no"};
}

void checkUpdaterWithoutLibrary()
{
    const UpdaterRun run = runUpdaterChild(L"updater_without_library", {}, {});
    expectEqual("no backend", joined(run.report), joined(noBackend()));
}

void checkUpdaterIgnoresCurrentDirectory()
{
    // The library in the current directory is the complete fake, so it would give a backend if it
    // were loaded from there.
    const UpdaterRun run = runUpdaterChild(L"updater_current_directory", {}, L"fake_winsparkle.dll");
    expectEqual("no backend", joined(run.report), joined(noBackend()));
    expectTrue("the planted library recorded no call", !run.currentDirectoryLogExists);
}

void checkUpdaterIncompleteLibrary()
{
    // This fake lacks one function. Loading has to give up before it calls any of the others,
    // which the empty log shows, and has to unload the library again.
    const UpdaterRun run = runUpdaterChild(L"updater_incomplete_library", L"fake_winsparkle_incomplete.dll", {});
    expectEqual("no backend, library unloaded", joined(run.report), joined(noBackend()));
    expectEqual("no call", joined(run.calls), joined({}));
}

void checkUpdaterCallOrder()
{
    // The framework's settings as a first start finds them: none.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\net.vostrel");
    const UpdaterRun run = runUpdaterChild(L"updater_call_order", L"fake_winsparkle.dll", {}, true);
    // Two checks lead to one request, because the fake calls back only from the check with UI.
    expectEqual("backend and one shutdown request", joined(run.report),
        joined({"backend: yes", "shutdown requests: 1", "library still loaded: no"}));
    // The first call still finds the setting missing and all later ones see "0", so the host
    // writes it after the feed address and before win_sparkle_init().
    const std::string setting = " | CheckForUpdates: REG_SZ \"0\"";
    expectEqual("calls in order", joined(run.calls),
        joined({
            "win_sparkle_set_appcast_url(\"" + std::string(feed) + "\") | CheckForUpdates: missing",
            "win_sparkle_set_shutdown_request_callback(callback)" + setting,
            "win_sparkle_init() public key: present" + setting,
            "win_sparkle_check_update_with_ui()" + setting,
            "win_sparkle_check_update_without_ui()" + setting,
            "win_sparkle_cleanup()" + setting,
        }));
}

std::string versionString(const std::vector<BYTE>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // An entry without text counts as missing, too.
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0)
        return "(missing)";
    std::string text = win32::utf8FromWide(static_cast<const wchar_t*>(value));
    return text;
}

void checkVersionResource(const std::vector<std::string>& expected)
{
    // A wrong number of values becomes a failed case that names the arguments, and none of them is
    // read.
    if (expected.size() != 5) {
        expectTrue("arguments: <1.2.3.4> <1.2.3+4> <product> <company> <ON|OFF>", false);
        return;
    }
    const std::wstring program = programPath();
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    std::vector<BYTE> info(size);
    expectTrue("version information read", size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, info.data()),
        std::to_string(GetLastError()));
    // Without version data the buffer is empty and there is nothing to query; the failure has been
    // reported above.
    if (size == 0)
        return;
    void* fixedInfo = nullptr;
    UINT length = 0;
    std::string fileVersion = "(missing)";
    std::string productVersion = "(missing)";
    if (VerQueryValueW(info.data(), L"\\", &fixedInfo, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedInfo);
        const auto dotted = [](DWORD high, DWORD low) {
            return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low))
                + "." + std::to_string(LOWORD(low));
        };
        fileVersion = dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        productVersion = dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    }
    expectEqual("file version number", fileVersion, expected[0]);
    expectEqual("product version number", productVersion, expected[0]);
    void* translation = nullptr;
    const bool hasTranslation = VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &length)
        && length >= 2 * sizeof(WORD);
    // The four bytes are two little-endian words, 0x0409 and 0x04b0. They have to match the block
    // 040904B0 in which versionString() looks up its texts.
    expectEqual("translation",
        hasTranslation ? hex(std::string(static_cast<const char*>(translation), 4)) : "(missing)",
        hex(std::string("\x09\x04\xb0\x04", 4)));
    expectEqual("FileVersion", versionString(info, L"FileVersion"), expected[1]);
    expectEqual("ProductVersion", versionString(info, L"ProductVersion"), expected[1]);
    expectEqual("ProductName", versionString(info, L"ProductName"), expected[2]);
    expectEqual("CompanyName", versionString(info, L"CompanyName"), expected[3]);
    expectEqual("update public key", win32::hasUpdatePublicKey() ? "ON" : "OFF", expected[4]);
}

int runChildMode(const std::vector<std::string>& arguments)
{
    // The arguments here went through narrow(), which turns an umlaut into '?'. printArguments()
    // therefore fetches the command line anew and uses this list only to choose the mode.
    if (arguments.size() >= 2 && arguments[1] == "arguments")
        return printArguments();
    if (arguments.size() >= 3 && arguments[1] == "updater")
        return runUpdater(arguments[2]);
    // The code 2 makes a mistyped mode fail in the parent, which expects 0.
    std::printf("unknown child mode\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(narrow(argv[i]));
    // Child mode comes before everything else, as its output may hold only the lines the parent
    // compares, without the heading of a check.
    if (!arguments.empty() && arguments[0] == "--child")
        return runChildMode(arguments);

    // An empty list has no first element to step over, so it gets an empty range instead of
    // begin() + 1.
    const std::vector<std::string> parameters(
        arguments.empty() ? arguments.end() : arguments.begin() + 1, arguments.end());
    // The names are the interface to whoever starts the checks. Only version_resource takes
    // expected values, so it is wrapped in a lambda that passes them on.
    const std::map<std::string, std::function<void()>> checks = {
        {"utf8_from_wide", checkUtf8FromWide},
        {"command_line_arguments", checkCommandLineArguments},
        {"console_redirected_output", checkConsoleOutput},
        {"com_apartment_guard", checkComApartment},
        {"title_bar_theme", checkTitleBarTheme},
        {"theme_change_message", checkThemeChangeMessage},
        {"updater_without_library", checkUpdaterWithoutLibrary},
        {"updater_ignores_current_directory", checkUpdaterIgnoresCurrentDirectory},
        {"updater_incomplete_library", checkUpdaterIncompleteLibrary},
        {"updater_call_order", checkUpdaterCallOrder},
        {"version_resource", [&] { checkVersionResource(parameters); }},
    };
    // No name and an unknown name both end in the usage text with code 2, which keeps a wrong
    // start apart from a failed check with code 1.
    const auto check = arguments.empty() ? checks.end() : checks.find(arguments[0]);
    if (check == checks.end()) {
        std::printf("usage: host_checks <check> [expected values]; checks:\n");
        for (const auto& [name, run] : checks)
            std::printf("  %s\n", name.c_str());
        return 2;
    }
    std::printf("%s\n", arguments[0].c_str());
    check->second();
    std::printf("%s: %s\n", arguments[0].c_str(), failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
