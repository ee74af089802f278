// CrashKeep.dll: writes a minidump of the process when an exception goes unhandled, to a file that
// each registration names, and then hands the exception on to the filter the process had before.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every export is extern "C" and __cdecl, found by name at run time; a caller that misses one of
//   them uses none. Nothing is thrown across the boundary.
// - A registration is a handle: a positive number, never an address; 0 is none. An unknown handle,
//   or one given back twice, is ignored.
//
// The process filter:
// - The first registration installs the library's filter and keeps the one it replaced (the
//   host's). The last unregistration puts that one back, but only while the library's is still the
//   process's: a filter installed later stays, and the library, which it may still call, stays
//   loaded for the life of the process.
// - On an unhandled exception the oldest live registration's file is written, of the type its
//   settings name; only the process's first unhandled exception is written, so that a second one
//   does not overwrite its dump. The writing is done by a thread of the library's own that waits
//   from the first registration on, so that it never needs the loader or a lock that the crashed
//   thread may hold, and is waited for at most two minutes. The show-message flag then tells the
//   user where the dump is, when the process has a desktop to show it on. Then the host's filter
//   is called and its answer returned; without one the search goes on (EXCEPTION_CONTINUE_SEARCH).
#pragma once

#include <cstddef>
#include <cstdint>

namespace crashkeep {

inline constexpr wchar_t kLibraryFile[] = L"CrashKeep.dll";

// Room for the dump file's full path, zero included.
inline constexpr std::size_t kDumpPathChars = 261;
// The value of CrashDumpSettings::format that this layout carries.
inline constexpr uint8_t kSettingsFormat = 1;

// Dump types: what the dump holds besides the threads, their stacks and the loaded modules.
enum DumpType : int32_t {
    kDumpNormal = 0,          // threads, stacks, modules
    kDumpWithData = 1,        // and the modules' data, the memory the stacks point at, handles
    kDumpWithFullMemory = 2,  // and all readable memory of the process
};
inline constexpr int32_t kDumpTypeCount = 3;

struct CrashDumpSettings {
    int32_t dumpType = kDumpNormal;                       // a DumpType; another value is refused
    uint8_t showMessage = 1;                              // non-zero: tell the user after the dump
    uint8_t format = kSettingsFormat;                     // another value is refused
    wchar_t dumpPath[kDumpPathChars] = L"CrashDump.dmp";  // full path, zero-terminated
};
static_assert(sizeof(CrashDumpSettings) == 528);
static_assert(offsetof(CrashDumpSettings, showMessage) == 4);
static_assert(offsetof(CrashDumpSettings, format) == 5);
static_assert(offsetof(CrashDumpSettings, dumpPath) == 6);

// The settings file's section and keys, as the control and LoadCrashKeepConfigA read them.
inline constexpr wchar_t kConfigSection[] = L"CrashKeep";
inline constexpr wchar_t kEnableKey[] = L"Enable";
inline constexpr wchar_t kTypeKey[] = L"Type";
inline constexpr wchar_t kShowMessageKey[] = L"ShowMsg";

extern "C" {

// Reads the dump type and the show-message flag of the settings file `iniPath` (section and keys
// above; a missing or malformed value keeps what `settings` holds) into `settings`. Answers 1 when
// the file turns dumps on (Enable non-zero), 0 otherwise or when an argument is null.
int32_t __cdecl LoadCrashKeepConfigA(const char* iniPath, CrashDumpSettings* settings) noexcept;

// Registers the settings (copied); answers the registration, or 0 when they are refused (null, a
// path that is empty or not terminated within its room, an unknown type or format) or the writing
// thread can't be started.
int32_t __cdecl RegisterExceptionFilter(const CrashDumpSettings* settings) noexcept;
void __cdecl UnregisterExceptionFilter(int32_t registration) noexcept;

}  // extern "C"

}  // namespace crashkeep
