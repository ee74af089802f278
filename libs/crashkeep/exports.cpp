// The library's three exports.
#include "crashkeep/config.h"
#include "crashkeep/dump_writer.h"
#include "crashkeep/keeper.h"
#include "platform/crashkeep.h"

namespace crashkeep {

extern "C" {

// A key that is missing or malformed, or a type outside the table, leaves the caller's value in
// place, so defaults go into settings before the call. The result is the enable switch alone.
int32_t __cdecl LoadCrashKeepConfigA(const char* iniPath, CrashDumpSettings* settings) noexcept {
    if (!iniPath || !settings) return 0;
    if (const auto type = ReadSetting(iniPath, kTypeKey); type && IsDumpType(*type)) settings->dumpType = *type;
    if (const auto show = ReadSetting(iniPath, kShowMessageKey)) settings->showMessage = *show != 0 ? 1 : 0;
    const auto enable = ReadSetting(iniPath, kEnableKey);
    return enable && *enable != 0 ? 1 : 0;
}

// Gives a positive handle for UnregisterExceptionFilter, or 0 when the settings are refused or
// setup fails.
int32_t __cdecl RegisterExceptionFilter(const CrashDumpSettings* settings) noexcept {
    return Register(settings);
}

void __cdecl UnregisterExceptionFilter(int32_t registration) noexcept {
    Unregister(registration);
}

}  // extern "C"

}  // namespace crashkeep
