// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "sparkle_updater.h"

#include <utility>
#include <windows.h>

namespace kladdora::win32 {

// The functions of the library this program uses, all __cdecl.
struct SparkleUpdater::Api {
    using Init = void(__cdecl*)();
    using Cleanup = void(__cdecl*)();
    using SetAppcastUrl = void(__cdecl*)(const char* url);
    using ShutdownRequestCallback = void(__cdecl*)();
    using SetShutdownRequestCallback = void(__cdecl*)(ShutdownRequestCallback callback);
    using CheckUpdate = void(__cdecl*)();

    Init init = nullptr;
    Cleanup cleanup = nullptr;
    SetAppcastUrl setAppcastUrl = nullptr;
    SetShutdownRequestCallback setShutdownRequestCallback = nullptr;
    CheckUpdate checkWithUi = nullptr;
    CheckUpdate checkWithoutUi = nullptr;
};

namespace {

// The framework's callbacks carry no context: the action of the set-up
// updater lives here, guarded against the framework's thread (a Win32 lock:
// MinGW's std::mutex needs the POSIX thread model).
SRWLOCK shutdownLock = SRWLOCK_INIT;
std::function<void()> shutdownAction;
// The updater that set the action up, the only one that removes it.
const void* shutdownActionOwner = nullptr;

class ShutdownActionLock {
public:
    ShutdownActionLock() { AcquireSRWLockExclusive(&shutdownLock); }
    ~ShutdownActionLock() { ReleaseSRWLockExclusive(&shutdownLock); }
    ShutdownActionLock(const ShutdownActionLock&) = delete;
    ShutdownActionLock& operator=(const ShutdownActionLock&) = delete;
};

void __cdecl onShutdownRequest()
{
    ShutdownActionLock lock;
    if (shutdownAction)
        shutdownAction();
}

template <typename Function> bool resolve(HMODULE library, const char* name, Function& function)
{
    FARPROC address = GetProcAddress(library, name);
    if (address == nullptr)
        return false;
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return true;
}

// The framework's own schedule stays off: the program decides when to look
// (its automatic-check setting), and the framework must not ask the user
// about checking on its second start. Failures leave it as it was.
void turnOffFrameworkSchedule()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\net.vostrel\\Kladdora\\WinSparkle", 0, nullptr, 0, KEY_SET_VALUE,
            nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    static constexpr wchar_t value[] = L"0";
    RegSetValueExW(key, L"CheckForUpdates", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
    RegCloseKey(key);
}

} // namespace

bool hasUpdatePublicKey()
{
    return FindResourceW(nullptr, L"DSAPUB", L"DSAPEM") != nullptr;
}

std::unique_ptr<SparkleUpdater> SparkleUpdater::load(std::string feed, std::function<void()> shutdownRequested)
{
    // Only beside the program (and its dependencies from the system): never
    // from the current directory or PATH, where anyone could place a DLL of
    // that name.
    HMODULE library = LoadLibraryExW(
        L"WinSparkle.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr)
        return nullptr;
    auto api = std::make_unique<Api>();
    const bool complete = resolve(library, "win_sparkle_init", api->init)
        && resolve(library, "win_sparkle_cleanup", api->cleanup)
        && resolve(library, "win_sparkle_set_appcast_url", api->setAppcastUrl)
        && resolve(library, "win_sparkle_set_shutdown_request_callback", api->setShutdownRequestCallback)
        && resolve(library, "win_sparkle_check_update_with_ui", api->checkWithUi)
        && resolve(library, "win_sparkle_check_update_without_ui", api->checkWithoutUi);
    if (!complete) {
        FreeLibrary(library);
        return nullptr;
    }
    return std::unique_ptr<SparkleUpdater>(
        new SparkleUpdater(library, std::move(api), std::move(feed), std::move(shutdownRequested)));
}

SparkleUpdater::SparkleUpdater(
    void* library, std::unique_ptr<Api> api, std::string feed, std::function<void()> shutdownRequested)
    : library_(library)
    , api_(std::move(api))
    , feed_(std::move(feed))
    , shutdownRequested_(std::move(shutdownRequested))
{
}

SparkleUpdater::~SparkleUpdater()
{
    if (initialised_) {
        // Ends the framework's threads before its callback loses its action.
        api_->cleanup();
        ShutdownActionLock lock;
        if (shutdownActionOwner == this) {
            shutdownAction = nullptr;
            shutdownActionOwner = nullptr;
        }
    }
    FreeLibrary(static_cast<HMODULE>(library_));
}

void SparkleUpdater::initialise()
{
    api_->setAppcastUrl(feed_.c_str());
    turnOffFrameworkSchedule();
    {
        ShutdownActionLock lock;
        shutdownAction = shutdownRequested_;
        shutdownActionOwner = this;
    }
    api_->setShutdownRequestCallback(&onShutdownRequest);
    api_->init();
    initialised_ = true;
}

void SparkleUpdater::check(bool interactive)
{
    if (!initialised_)
        initialise();
    if (interactive)
        api_->checkWithUi();
    else
        api_->checkWithoutUi();
}

} // namespace kladdora::win32

#endif
