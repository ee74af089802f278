#include "core/shared_login.h"

#include "win/handle.h"

namespace core {

namespace {
win::Guarded<SharedLogin> sharedLogin;
win::UniqueHandle sharedLoginEvent(::CreateEventW(nullptr, TRUE, FALSE, kSharedLoginEventName));
}  // namespace

win::Guarded<SharedLogin>& SharedLoginState() noexcept {
    return sharedLogin;
}

HANDLE SharedLoginEvent() noexcept {
    return sharedLoginEvent.Get();
}

}  // namespace core
