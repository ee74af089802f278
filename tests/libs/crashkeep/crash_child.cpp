// A host that crashes on purpose, or checks what a filter installed over the library's becomes.
//   crash_child crash TYPE FIRST SECOND [show]
//                                         registers FIRST and then SECOND as dump files (with the
//                                         show-message flag when asked), gives FIRST back and reads
//                                         from a null address.
//   crash_child later                     registers, installs a filter of its own over the
//                                         library's, gives the registration back and frees the
//                                         library.
// The host's own filter, installed before the library's, ends the process with kDumpSeen when the
// file of SECOND starts with a dump's signature at the time it is called, kNoDump otherwise.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/crashkeep.h"

namespace {

constexpr UINT kDumpSeen = 0x4B;
constexpr UINT kNoDump = 0x4C;
constexpr UINT kLaterKept = 0;
constexpr UINT kUsage = 2, kNoLibrary = 3, kNotRegistered = 4, kLaterReplaced = 5, kLibraryUnloaded = 6;

const wchar_t* dumpToSee = nullptr;

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
    char signature[4] = {};
    DWORD read = 0;
    HANDLE file = ::CreateFileW(dumpToSee, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::ReadFile(file, signature, sizeof signature, &read, nullptr);
        ::CloseHandle(file);
    }
    ::ExitProcess(read == 4 && std::memcmp(signature, "MDMP", 4) == 0 ? kDumpSeen : kNoDump);
}

LONG WINAPI LaterFilter(EXCEPTION_POINTERS*) {
    return EXCEPTION_CONTINUE_SEARCH;
}

LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(current);
    return current;
}

crashkeep::CrashDumpSettings SettingsFor(const wchar_t* path, int32_t type, bool show = false) {
    crashkeep::CrashDumpSettings settings;
    settings.dumpType = type;
    settings.showMessage = show ? 1 : 0;
    std::memset(settings.dumpPath, 0, sizeof settings.dumpPath);
    std::wcsncpy(settings.dumpPath, path, crashkeep::kDumpPathChars - 1);
    return settings;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Should the library's filter fail to end the process, no crash dialog or debugger comes up.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (argc < 2) return kUsage;
    HMODULE library = ::LoadLibraryW(crashkeep::kLibraryFile);
    if (!library) return kNoLibrary;
    const auto registerFilter = reinterpret_cast<decltype(&crashkeep::RegisterExceptionFilter)>(
        ::GetProcAddress(library, "RegisterExceptionFilter"));
    const auto unregisterFilter = reinterpret_cast<decltype(&crashkeep::UnregisterExceptionFilter)>(
        ::GetProcAddress(library, "UnregisterExceptionFilter"));
    if (!registerFilter || !unregisterFilter) return kNoLibrary;

    if (std::wcscmp(argv[1], L"crash") == 0 && (argc == 5 || argc == 6)) {
        dumpToSee = argv[4];
        ::SetUnhandledExceptionFilter(&HostFilter);
        const int32_t type = std::wcstol(argv[2], nullptr, 10);
        const bool show = argc == 6 && std::wcscmp(argv[5], L"show") == 0;
        const auto first = SettingsFor(argv[3], type);
        const auto second = SettingsFor(argv[4], type, show);
        const int32_t a = registerFilter(&first);
        const int32_t b = registerFilter(&second);
        if (a == 0 || b == 0) return kNotRegistered;
        unregisterFilter(a);
        volatile int* nowhere = nullptr;
        return *nowhere;
    }
    if (std::wcscmp(argv[1], L"later") == 0) {
        ::SetUnhandledExceptionFilter(&HostFilter);
        const auto settings = SettingsFor(L"C:\\unused.dmp", crashkeep::kDumpNormal);
        const int32_t registration = registerFilter(&settings);
        if (registration == 0) return kNotRegistered;
        ::SetUnhandledExceptionFilter(&LaterFilter);
        unregisterFilter(registration);
        if (CurrentFilter() != &LaterFilter) return kLaterReplaced;
        // The later filter may still call the library's: it must stay loaded.
        ::FreeLibrary(library);
        if (!::GetModuleHandleW(crashkeep::kLibraryFile)) return kLibraryUnloaded;
        return kLaterKept;
    }
    return kUsage;
}
