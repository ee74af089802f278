#include "ptz/ptz_stick.h"

namespace ptz {

bool StickEntries::Complete() const noexcept {
    return regCallbackFun && regCallbackFunEx && addStick && selectStick && removeStick;
}

StickLibrary::StickLibrary(std::wstring_view folder)
    : library_(win::Library::LoadFrom(folder, padinput::kLibraryFile)) {
    if (!library_) return;
    library_.Require(win::Entry{"RegPtzStickCallbackFun", &api_.regCallbackFun},
                     win::Entry{"RegPtzStickCallbackFunEx", &api_.regCallbackFunEx},
                     win::Entry{"Parser_AddPTZStick", &api_.addStick},
                     win::Entry{"Parser_SelectPTZStick", &api_.selectStick},
                     win::Entry{"Parser_RemovePTZStick", &api_.removeStick});
}

bool PTZStick::SelectPTZStick() {
    // Without a stick there is nothing to select, and nothing went wrong.
    if (!api_.Complete()) return true;
    if (handle_ == 0) {
        api_.regCallbackFun(&PTZStick::OnCommand, &PTZStick::OnIdle);
        api_.regCallbackFunEx(&PTZStick::OnCommandEx);
        handle_ = api_.addStick(this, &slot_);
        if (handle_ == 0) return true;  // tried again at the next selection
    }
    api_.selectStick(handle_);
    return true;
}

void PTZStick::RemovePTZStick() noexcept {
    if (handle_ == 0 || !api_.Complete()) return;
    // Its releases come back through the callbacks, from inside this call.
    api_.removeStick(handle_);
    handle_ = 0;
}

void __stdcall PTZStick::OnCommand(void* control, int32_t, int32_t code, int32_t value) {
    try {
        if (control) static_cast<PTZStick*>(control)->driver_.OnPTZStickCommand(code, value, 0, 0);
    } catch (...) {
        // A command that failed is not repeated; the stick's next reading sends what is held.
    }
}

void __stdcall PTZStick::OnCommandEx(void* control, int32_t, int32_t code, int32_t first, int32_t second, int32_t) {
    try {
        if (control) static_cast<PTZStick*>(control)->driver_.OnPTZStickCommand(code, 0, first, second);
    } catch (...) {
        // As above.
    }
}

void __stdcall PTZStick::OnIdle(void*, int32_t, int32_t, int32_t, int32_t) {}

}  // namespace ptz
