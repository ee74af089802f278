// The shared login: a login made through one control's dialog is adopted by the other controls,
// in this process through the process-wide shared login (core/shared_login.h), and in every
// process of the user logon through the named event that wakes each control's waiter.
//
// The waiter thread only waits and posts; the adoption and the connect run on the control's
// user-interface thread, where they read the shared login under its lock and the control's own
// state as every other handler does. So no thread touches a control that has begun to close.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/connection_settings.h"
#include "core/poster.h"
#include "core/properties.h"
#include "login/login_site.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/thread.h"

namespace login {

// A login's account becomes the control's: the UserName and Password values and both copies of
// the connection settings; the control counts as logged in.
void AdoptAccount(core::ControlProperties& properties, win::Guarded<core::ConnectionSettings>& connection,
                  const std::wstring& userName, const std::wstring& password);

class SharedLoginWaiter {
  public:
    struct Parts {
        core::ControlProperties& properties;
        win::Guarded<core::ConnectionSettings>& connection;
        core::MessagePoster& poster;  // the control's window
        LoginSite& site;
        // Ends the control's login dialog as logged in when it is open; true when it was. None:
        // the control has no dialog.
        std::function<bool()> endLoginDialog = {};
    };
    // The pause between an adoption and the connect that AutoLogin asks for.
    static constexpr DWORD kAutoLoginDelayMs = 1000;
    // How often a waiting thread also looks at this process's wake count.
    static constexpr DWORD kWakeCheckMs = 100;

    explicit SharedLoginWaiter(Parts parts);
    ~SharedLoginWaiter() { Stop(); }
    SharedLoginWaiter(const SharedLoginWaiter&) = delete;
    SharedLoginWaiter& operator=(const SharedLoginWaiter&) = delete;

    // When the control's window is made: resets the event, starts the waiter, and with DisablePWD
    // publishes the UserName and Password properties as the shared login (without waking anyone).
    void Start();
    // The teardown: the shared login is no longer valid, every waiter of the user logon wakes (and
    // adopts nothing from this process), this control's waiter is joined, the event reset.
    void Stop() noexcept;

    // WM_OCX_SHARED_LOGIN: the event was set. Adopts a valid shared login unless the control has
    // DisablePWD set, is logged in already (its own login woke it) or is closing. A login dialog
    // open meanwhile ends as logged in, and the connect that opened it goes on from there.
    LRESULT OnSharedLogin(WPARAM, LPARAM);
    // WM_OCX_SHARED_LOGIN_CONNECT: the pause after an adoption ended; with AutoLogin it connects.
    LRESULT OnSharedLoginConnect(WPARAM, LPARAM);

  private:
    Parts p_;
    win::UniqueHandle stop_;  // ends this control's waiter, and its pause, at once
    win::Thread thread_;
    bool started_ = false;  // from Start to the teardown
    bool adopted_ = false;
};

}  // namespace login
