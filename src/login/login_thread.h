// The login over the side channel, as it runs on a worker thread: connect, check the server's
// version, choose the request by the version and the encryption mode, log in, log out. It reaches
// nothing but its own client, the job it was handed and the cancel it shares with its owner; the
// owner turns the outcome into texts, state and notices on the user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "login/side_channel.h"
#include "win/guarded.h"
#include "win/handle.h"

namespace login {

// From this version on the server is asked whether the login must be encrypted.
inline constexpr uint32_t kEncryptModeVersion = 6900;
// From this version on the login is the extended request, which reports a result code.
inline constexpr uint32_t kExtendedLoginVersion = 8032;

// The encryption modes a server answers.
inline constexpr int32_t kPlainMode = 0;
inline constexpr int32_t kEncryptedMode = 1;

enum class LoginRequest {
    Plain,              // 0x07
    Encrypted,          // 0x42
    ExtendedPlain,      // 0x44, flags 0
    ExtendedEncrypted,  // 0x44, flag bit 0
    NeedsEncryption,    // none: the server wants encryption the library can't give
    None,               // none: a mode the control does not know
};

LoginRequest ChooseLoginRequest(uint32_t version, int32_t mode, bool canEncrypt) noexcept;

// The longest a login may take, the connection and every request together: a server that goes
// silent, or answers a byte at a time, gets the error text of the step it stalled in.
inline constexpr DWORD kLoginTimeLimitMs = 15000;

// What a login runs with, copied when it starts.
struct LoginJob {
    std::wstring host;  // dotted IPv4
    uint16_t commandPort = 0;
    uint16_t dataPort = 0;
    std::wstring userName;   // as typed
    std::wstring password;   // as typed; scrambled on the wire
    bool checkByte = false;  // the login went through word verification
    bool canEncrypt = false;
    // After a login, before the caller connects: the server ends the session. A cancel in it
    // drops the login.
    DWORD settleMs = 500;
    DWORD timeLimitMs = kLoginTimeLimitMs;
};

struct LoginOutcome {
    enum class Kind { LoggedIn, Refused, Failed };
    Kind kind = Kind::Failed;
    // The server's greeting, once the handshake went through; the caller stores it and reports a
    // version that is not supported to the page, whatever the outcome.
    std::optional<uint32_t> version;
    int32_t resultCode = 0;  // of an extended login
    bool encryptionMissing = false;
    CClientException error{client_error::kCannotConnect, 0};  // for Failed

    // A refused extended login whose server asks for a new password first.
    bool MustChangePassword() const noexcept {
        return kind == Kind::Refused && version.value_or(0) >= kExtendedLoginVersion &&
               resultCode == kMustChangePassword;
    }
};

// Shared by a worker and its owner: Cancel, from any thread, closes the worker's client, so that
// its waiting request ends at once, and ends its pauses; a worker cancelled before it made its
// client makes none.
class LoginCancel {
  public:
    LoginCancel() : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    void Cancel() noexcept;
    bool Cancelled() noexcept { return state_.Lock()->cancelled; }
    // Waits `ms` unless cancelled meanwhile; true when the wait ran out.
    bool Pause(DWORD ms) noexcept;

    // The worker's client, while it may be closed from outside; false when already cancelled.
    bool Attach(CClientBase& client) noexcept;
    void Detach() noexcept { state_.Lock()->client = nullptr; }

  private:
    struct State {
        bool cancelled = false;
        CClientBase* client = nullptr;
    };
    win::Guarded<State> state_;
    win::UniqueHandle stop_;
};

enum class LoginStage { Connecting, LoggingIn };

// The whole login on the calling thread; `progress` is told each stage as it begins.
LoginOutcome RunLogin(const LoginJob& job, LoginCancel& cancel, const std::function<void(LoginStage)>& progress);

// The question before a login: true when the server wants word verification. A failed connection
// or any error counts as no.
bool RunVerificationQuery(const std::wstring& host, uint16_t commandPort, uint16_t dataPort, LoginCancel& cancel);

}  // namespace login
