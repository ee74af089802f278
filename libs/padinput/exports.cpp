// The library's exports: one reader for the process, over the system's joystick interface.
#include "padinput/reader.h"
#include "platform/padinput.h"

namespace padinput {

namespace {

StickReader& Reader() {
    static StickReader reader(SystemStick());
    return reader;
}

}  // namespace

extern "C" {

void __cdecl RegPtzStickCallbackFun(StickCommandFn command, StickIdleFn idle) noexcept {
    Reader().SetCallbacks(command, idle);
}

void __cdecl RegPtzStickCallbackFunEx(StickCommandExFn command) noexcept {
    Reader().SetExtendedCallback(command);
}

std::int32_t __cdecl Parser_AddPTZStick(void* control, std::int32_t* slot) noexcept {
    return Reader().Add(control, slot);
}

void __cdecl Parser_SelectPTZStick(std::int32_t registration) noexcept {
    Reader().Select(registration);
}

void __cdecl Parser_RemovePTZStick(std::int32_t registration) noexcept {
    Reader().Remove(registration);
}

}  // extern "C"

}  // namespace padinput
