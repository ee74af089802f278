// The login that the controls of one process share, and the named event that wakes the waiting
// controls of every process of the user logon when a login was made or a control closes.
#pragma once

#include <windows.h>

#include <string>

#include "win/guarded.h"

namespace core {

struct SharedLogin {
    std::wstring userName;
    std::wstring password;
    bool valid = false;  // the texts may be adopted
};

inline constexpr wchar_t kSharedLoginEventName[] = L"WebCamPWD";

// Made on first use, which the module's static objects make at load: the texts empty and not
// valid; the event manual-reset and not set.
win::Guarded<SharedLogin>& SharedLoginState() noexcept;
HANDLE SharedLoginEvent() noexcept;

}  // namespace core
