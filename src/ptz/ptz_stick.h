// The PTZ joystick: PadInput_Reader.dll from the install folder, this control's registration with
// it, and the callbacks that hand the stick's codes to the PTZ driver.
//
// Threads: Select and Remove run on the user-interface thread; the callbacks run on the library's
// reading thread (or inside Select and Remove) while the library holds its lock, so nothing here
// calls the library while holding a lock that the driver's operations take.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/padinput.h"
#include "ptz/ptz_driver.h"
#include "win/library.h"

namespace ptz {

struct StickEntries {
    decltype(&padinput::RegPtzStickCallbackFun) regCallbackFun = nullptr;
    decltype(&padinput::RegPtzStickCallbackFunEx) regCallbackFunEx = nullptr;
    decltype(&padinput::Parser_AddPTZStick) addStick = nullptr;
    decltype(&padinput::Parser_SelectPTZStick) selectStick = nullptr;
    decltype(&padinput::Parser_RemovePTZStick) removeStick = nullptr;
    bool Complete() const noexcept;
};

// PadInput_Reader.dll from `folder`; all entries null when it or one of them is missing.
class StickLibrary {
  public:
    StickLibrary() noexcept = default;
    explicit StickLibrary(std::wstring_view folder);
    StickLibrary(const StickLibrary&) = delete;
    StickLibrary& operator=(const StickLibrary&) = delete;

    const StickEntries& Api() const noexcept { return api_; }

  private:
    win::Library library_;
    StickEntries api_;
};

class PTZStick {
  public:
    PTZStick(const StickEntries& api, PTZDriver& driver) noexcept : api_(api), driver_(driver) {}
    PTZStick(const PTZStick&) = delete;
    PTZStick& operator=(const PTZStick&) = delete;
    ~PTZStick() { RemovePTZStick(); }

    // Registers this control once, then makes it the one the stick drives; true also without the
    // library or a registration (see Registered).
    bool SelectPTZStick();
    // Every disconnect and the teardown: the registration goes (what it held is released first).
    void RemovePTZStick() noexcept;
    bool Registered() const noexcept { return handle_ != 0; }

  private:
    static void __stdcall OnCommand(void* control, int32_t registration, int32_t code, int32_t value);
    static void __stdcall OnCommandEx(void* control, int32_t registration, int32_t code, int32_t first, int32_t second,
                                      int32_t reserved);
    static void __stdcall OnIdle(void* control, int32_t registration, int32_t present, int32_t, int32_t);

    const StickEntries& api_;
    PTZDriver& driver_;
    int32_t handle_ = 0;
    int32_t slot_ = 0;  // the library writes it; never read here
};

}  // namespace ptz
