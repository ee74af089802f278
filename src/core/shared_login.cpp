#include "core/shared_login.h"

#include "win/handle.h"

namespace core {

win::Guarded<SharedLogin>& SharedLoginState() noexcept {
    static win::Guarded<SharedLogin> sharedLogin;
    return sharedLogin;
}

HANDLE SharedLoginEvent() noexcept {
    static win::UniqueHandle sharedLoginEvent(::CreateEventW(nullptr, TRUE, FALSE, kSharedLoginEventName));
    return sharedLoginEvent.Get();
}

void WakeSharedLoginWaiters() noexcept {
    ++SharedLoginState().Lock()->wakes;
    if (HANDLE event = SharedLoginEvent()) ::SetEvent(event);
}

}  // namespace core
