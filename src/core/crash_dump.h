// Crash dumps: when the install folder's debug settings turn them on, the control registers with
// the crash-dump library at creation, so that a crash of the host leaves a dump in the install
// folder's Exception folder, named after the control's creation time. The registration lasts until
// the control's teardown. Every failure leaves dumps off; the control runs on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crashkeep.h"
#include "win/library.h"

namespace core {

inline constexpr wchar_t kCrashDumpSettingsFile[] = L"OCXDebug.INI";
inline constexpr wchar_t kCrashDumpFolder[] = L"Exception";

// The settings file's section: a missing or malformed value (not a whole number that fits 32 bits)
// is its default, 0.
struct CrashDumpOptions {
    bool enabled = false;
    int32_t type = 0;          // handed to the library, which refuses a type it does not know
    bool showMessage = false;  // any non-zero value
};
CrashDumpOptions ReadCrashDumpOptions(std::wstring_view installFolder);

// installFolder\Exception\YYYYMMDDhhmmss_OCX.dmp, of the local time given.
std::wstring CrashDumpPath(std::wstring_view installFolder, const SYSTEMTIME& localTime);

// The record handed to the library; nothing when the path does not fit its room (a cut path would
// name another file).
std::optional<crashkeep::CrashDumpSettings> MakeCrashDumpSettings(const CrashDumpOptions& options,
                                                                  std::wstring_view dumpPath) noexcept;

// CrashKeep.dll, loaded from the install folder, and this control's registration with it.
class CrashDumpLoader {
  public:
    CrashDumpLoader() = default;
    CrashDumpLoader(const CrashDumpLoader&) = delete;
    CrashDumpLoader& operator=(const CrashDumpLoader&) = delete;
    ~CrashDumpLoader() { Unload(); }

    // The library from `folder`, counted as loaded only with its three entry points. A library
    // already loaded stays.
    bool LoadLibrary(std::wstring_view folder);
    // True when the library took the settings.
    bool Register(const crashkeep::CrashDumpSettings& settings) noexcept;
    bool IsRegistered() const noexcept { return registration_ != 0; }
    // The registration given back and the library freed.
    void Unload() noexcept;

  private:
    win::Library library_;
    decltype(&crashkeep::LoadCrashKeepConfigA) loadConfig_ = nullptr;
    decltype(&crashkeep::RegisterExceptionFilter) register_ = nullptr;
    decltype(&crashkeep::UnregisterExceptionFilter) unregister_ = nullptr;
    int32_t registration_ = 0;
};

// At creation: TRUE when a filter was registered. `loader` is made when there is none; one that is
// registered already keeps its registration (and its file name).
BOOL InitCrashDump(std::unique_ptr<CrashDumpLoader>& loader, std::wstring_view installFolder) noexcept;

}  // namespace core
