// What the login dialogs and workers need of the control that owns them, handed to them by that
// owner: the connect sequence and the few operations of the server link they drive. The state
// they read and write besides (properties, connection settings, the shared login) is core's and
// reached directly.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace login {

class LoginSite {
  public:
    // The address reduced to a host and, for a name, looked up (dotted IPv4 text).
    virtual std::wstring ResolveHost(std::wstring_view address) = 0;
    // The connect sequence with the connection settings as they stand; runs on the calling thread.
    virtual int StartConnect() = 0;
    // Stores the server's version; true when it is supported, otherwise the page is told (on the
    // user-interface thread) and false.
    virtual bool CheckServerVersion(int32_t version) = 0;
    // The control's play state.
    virtual void SetPlayState(bool playing) = 0;
    // Before another server is used: ends the current connection and waits up to `timeoutMs` for
    // its end, stops the guest count-down and forgets the login GUID.
    virtual void DisconnectForSwitch(DWORD timeoutMs) = 0;
    // Device (1) or server (0) mode for the next connection.
    virtual bool SetCntDeviceType(int16_t type) = 0;

  protected:
    ~LoginSite() = default;
};

}  // namespace login
