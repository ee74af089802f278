// The library's seven exports, over its one updater.
#include <cstring>

#include "platform/updater.h"
#include "updater/engine.h"
#include "win/text.h"

namespace updater {

namespace {

Updater& TheUpdater() {
    static Updater updater;
    return updater;
}

}  // namespace

extern "C" {

int __cdecl KorUpdt_CheckUpdates(const UpdateServerDescriptor* server, const char* installFolder, int,
                                 const OnlineUpdateRequest* request) noexcept {
    if (!server || !installFolder || !request) return FALSE;
    try {
        const std::wstring folder =
            win::FromAnsi(std::span<const char>(installFolder, strnlen(installFolder, MAX_PATH)));
        return TheUpdater().Check(*server, folder, *request) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

int __cdecl KorUpdt_StartUpdate(const void* data) noexcept {
    try {
        return TheUpdater().Start(static_cast<const UpdateReport*>(data)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// The library keeps no log: what it does is reported through the callback.
int __cdecl KorUpdt_SetLogFile(const char*) noexcept {
    return FALSE;
}

void __cdecl KorUpdt_SetCallback(CKorUpdaterCallback* callback) noexcept {
    TheUpdater().SetCallback(callback);
}

// The viewer words its own texts.
const char* __cdecl KorUpdt_GetMultiLangStr(int) noexcept {
    return "";
}

void __cdecl KorUpdt_Stop(int) noexcept {
    TheUpdater().Stop();
}

int __cdecl KorUpdt_ReservedCall(int, void*) noexcept {
    return FALSE;
}

}  // extern "C"

}  // namespace updater
