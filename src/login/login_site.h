// What the login dialogs and workers need of the control that owns them, handed to them by that
// owner: the connect sequence and the few operations of the server link they drive. The state
// they read and write besides (properties, connection settings, the shared login) is core's and
// reached directly.
//
// Every member is called on the user-interface thread; a worker reaches the control by posting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace login {

// Servers below this version do not speak the login side channel as the control does.
inline constexpr int32_t kMinimumServerVersion = 5300;

// The one rule for a server's greeting: its four bytes are a signed version, and the control
// speaks with a server of kMinimumServerVersion or later. A greeting with the top bit set is a
// negative version, refused like any other that is too old.
constexpr int32_t VersionOfGreeting(uint32_t greeting) noexcept {
    return static_cast<int32_t>(greeting);
}
constexpr bool IsSupportedServerVersion(int32_t version) noexcept {
    return version >= kMinimumServerVersion;
}

class LoginSite {
  public:
    // The address reduced to a host and, for a name, looked up (dotted IPv4 text); a name that
    // can't be looked up within a few seconds is given back as it is.
    virtual std::wstring ResolveHost(std::wstring_view address) = 0;
    // The connect sequence with the connection settings as they stand: 1 when a connection was
    // started, 0 when the control is not logged in (a dialog that is already open is not opened
    // again) or is closing.
    virtual int StartConnect() = 0;
    // Stores the server's version; true when IsSupportedServerVersion holds, otherwise the page
    // is told (by a posted message, so no handler of the page runs inside the caller) and false.
    virtual bool CheckServerVersion(int32_t version) = 0;
    // The control's play state.
    virtual void SetPlayState(bool playing) = 0;
    // Before another server is used: ends the current connection and waits up to `timeoutMs` for
    // its end, stops the guest count-down and forgets the login GUID.
    virtual void DisconnectForSwitch(DWORD timeoutMs) = 0;
    // Device (1) or server (0) mode for the next connection.
    virtual bool SetCntDeviceType(int16_t type) = 0;
    // The control has begun to close: nothing new is started for it.
    virtual bool IsClosing() const noexcept = 0;

  protected:
    ~LoginSite() = default;
};

}  // namespace login
