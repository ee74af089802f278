#include "login/shared_login_waiter.h"

#include <utility>

#include "core/shared_login.h"

namespace login {

void AdoptAccount(core::ControlProperties& properties, win::Guarded<core::ConnectionSettings>& connection,
                  const std::wstring& userName, const std::wstring& password) {
    properties.StoreAccount(userName, password);
    auto settings = connection.Lock();
    settings->current.userName = settings->alternate.userName = userName;
    settings->current.password = settings->alternate.password = password;
    settings->loggedIn = true;
}

SharedLoginWaiter::SharedLoginWaiter(Parts parts)
    : p_(std::move(parts)), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void SharedLoginWaiter::Start() {
    started_ = true;
    adopted_ = false;
    // Published whether or not there is a waiter: the other controls of this process may adopt.
    const core::PropertyValues& values = p_.properties.Values();
    if (values.disablePwd) {
        auto shared = core::SharedLoginState().Lock();
        shared->userName = values.userName;
        shared->password = values.password;
        shared->valid = true;
    }

    HANDLE shared = core::SharedLoginEvent();
    if (!shared || !stop_) return;  // no event to wait for: this control adopts nothing
    thread_.Join();
    ::ResetEvent(stop_.Get());
    ::ResetEvent(shared);

    core::MessagePoster& poster = p_.poster;
    HANDLE stop = stop_.Get();
    const uint64_t wakes = core::SharedLoginState().Lock()->wakes;
    // One pass: the first set of the event after this ends the waiter for good. A set by this
    // process that was reset before the thread began to wait is seen in the wake count.
    thread_.Start([shared, stop, wakes, &poster] {
        HANDLE wake[] = {stop, shared};
        for (;;) {
            const DWORD woken = ::WaitForMultipleObjects(2, wake, FALSE, kWakeCheckMs);
            if (woken == WAIT_OBJECT_0 + 1) break;
            if (woken != WAIT_TIMEOUT) return;
            if (core::SharedLoginState().Lock()->wakes != wakes) break;
        }
        poster.Post(ombrix::WM_OCX_SHARED_LOGIN);
        if (::WaitForSingleObject(stop, kAutoLoginDelayMs) != WAIT_TIMEOUT) return;
        poster.Post(ombrix::WM_OCX_SHARED_LOGIN_CONNECT);
    });
}

void SharedLoginWaiter::Stop() noexcept {
    // Once for each Start, whether or not its waiter could be made (the destructor comes after
    // the control's own teardown and wakes no one a second time).
    if (!started_) return;
    started_ = false;
    core::SharedLoginState().Lock()->valid = false;
    if (stop_) ::SetEvent(stop_.Get());
    core::WakeSharedLoginWaiters();
    // The waiter waits for nothing but the two events, and only posts.
    thread_.Join();
    if (HANDLE shared = core::SharedLoginEvent()) ::ResetEvent(shared);
}

LRESULT SharedLoginWaiter::OnSharedLogin(WPARAM, LPARAM) {
    if (p_.site.IsClosing() || p_.properties.Values().disablePwd) return 0;
    if (p_.connection.Lock()->loggedIn) return 0;
    core::SharedLogin shared = *core::SharedLoginState().Lock();
    if (!shared.valid) return 0;
    AdoptAccount(p_.properties, p_.connection, shared.userName, shared.password);
    // The page asked to connect when it opened the dialog: that connect goes on now, as after a
    // login there, and the AutoLogin connect would be a second one, so it does not follow.
    const bool dialogEnded = p_.endLoginDialog && p_.endLoginDialog();
    adopted_ = !dialogEnded;
    return 0;
}

LRESULT SharedLoginWaiter::OnSharedLoginConnect(WPARAM, LPARAM) {
    if (!adopted_ || p_.site.IsClosing() || !p_.properties.Values().autoLogin) return 0;
    adopted_ = false;
    p_.site.StartConnect();
    return 0;
}

}  // namespace login
