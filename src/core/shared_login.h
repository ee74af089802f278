// The login that the controls of one process share, and the named event that wakes the waiting
// controls of every process of the user logon when a login was made or a control closes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "win/guarded.h"

namespace core {

struct SharedLogin {
    std::wstring userName;
    std::wstring password;
    bool valid = false;  // the texts may be adopted
    // Counts the times this process set the event. A waiter that was not yet waiting when the
    // event was set, and reset again, still sees that it was woken.
    uint64_t wakes = 0;
};

inline constexpr wchar_t kSharedLoginEventName[] = L"WebCamPWD";

// Made on first use, which the module's static objects make at load: the texts empty and not
// valid; the event manual-reset and not set.
win::Guarded<SharedLogin>& SharedLoginState() noexcept;
HANDLE SharedLoginEvent() noexcept;
// Sets the event, counted in SharedLogin::wakes, for every waiter of the user logon.
void WakeSharedLoginWaiters() noexcept;

}  // namespace core
