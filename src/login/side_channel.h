// The login side channel: a small client of the control's own that speaks the server's login
// protocol on the command port, before and beside the streaming library. It asks whether the
// server wants word verification, logs in (plain, or with the credentials encrypted under a key
// the server hands out), queries a password hint and changes an account.
//
// Every use makes one object, connects it, makes one or two requests, logs out or closes it and
// destroys it; an object never serves a second connection. Texts on the wire are ANSI bytes and a
// zero byte; integers are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "login/check_byte.h"
#include "win/socket.h"  // before win/handle.h, which includes windows.h
#include "win/guarded.h"
#include "win/handle.h"

namespace login {

// Why a connection or a transfer failed; thrown by value, caught by reference.
struct CClientException {
    int32_t code;
    int16_t value;
};

namespace client_error {
inline constexpr int32_t kTransfer = 1;        // a transfer failed or the server closed
inline constexpr int32_t kTooManyUsers = 2;    // value: the server's user limit
inline constexpr int32_t kCannotConnect = 3;   // value 0, or kStreamHub
inline constexpr int32_t kInvalidVersion = 4;  // raised by the login thread
inline constexpr int32_t kStopped = 5;         // Close ended it, or the object was closed
inline constexpr int16_t kStreamHub = 5000;    // the greeting was the video-server magic
}  // namespace client_error

// The longest hint a server can hand back, and the buffer that holds it with its zero byte.
inline constexpr size_t kHintBufferSize = 65;
using HintText = std::array<char, kHintBufferSize>;

// The result code of an extended login that says the password must be changed first.
inline constexpr int32_t kMustChangePassword = 65518;

// The time limit of the short queries that run on the user-interface thread (the verification
// query before a login): a silent server must not freeze the host.
inline constexpr DWORD kQueryTimeLimitMs = 5000;
// The longest key a server may hand out; a longer length is nonsense and fails the transfer.
inline constexpr uint32_t kMaxKeyBytes = 4096;

// Owns the two connections, the handshake and the byte transfers.
class CClientBase {
  public:
    // `dottedAddress` is an IPv4 address in dotted form (names are resolved by the caller).
    CClientBase(std::wstring_view dottedAddress, uint16_t commandPort, uint16_t dataPort);
    virtual ~CClientBase();
    CClientBase(const CClientBase&) = delete;
    CClientBase& operator=(const CClientBase&) = delete;

    virtual void SetAddress(std::wstring_view dottedAddress, uint16_t commandPort, uint16_t dataPort);

    // The handshake: 1 when the server is ready, -1 on the failures that raise nothing; throws
    // codes 1, 2 and 3. A closed object answers -1.
    int Connect(uint32_t type);
    // Exactly `bytes.size()` bytes over the command connection; throw {1, 0} when the transfer
    // fails or the peer closed (an empty span counts as failed), {5, 0} when Close ended it.
    void Send(std::span<const uint8_t> bytes);
    void Recv(std::span<uint8_t> bytes);
    // Ends the object for good; any thread, while a transfer or the handshake waits: the waiting
    // call ends at once with code 5 (or -1 in the handshake). Returns when the sockets are closed.
    void Close() noexcept;

    // One deadline, `milliseconds` from now, for everything the object does after this call: the
    // connections, the handshake and every request together, so that a server that drip-feeds
    // its answers holds the caller no longer than a silent one. win::kNoTimeout (the default)
    // waits until the reply comes or Close ends the wait. A step that starts or runs past the
    // deadline fails as if the server had closed. Set by the thread that uses the object.
    void SetTimeLimit(DWORD milliseconds) noexcept;

    // The server's first word: its version for an ordinary server; 0 until received.
    uint32_t Greeting() const noexcept { return greeting_; }

  protected:
    // The data-connection step of the handshake: true when connected and the session id sent.
    bool ConnectData();

  private:
    // Every transfer waits on the stop event while it holds the lock, so Close, having set the
    // event, gets the lock at once and closes no socket that another thread is using.
    struct Connections {
        win::Connection command;
        win::Connection data;
    };

    bool Stopped() const noexcept;
    // What is left until the deadline: win::kNoTimeout without one, 0 once it has passed.
    DWORD Remaining() const noexcept;
    win::Io SendOn(win::Connection Connections::*which, std::span<const uint8_t> bytes);
    win::Io ReceiveOn(win::Connection Connections::*which, std::span<uint8_t> bytes, DWORD timeoutMs);

    std::wstring address_;
    bool addressValid_ = false;  // a dotted IPv4 address
    uint16_t commandPort_;
    uint16_t dataPort_;
    static constexpr ULONGLONG kNoDeadline = ~ULONGLONG{0};
    ULONGLONG deadline_ = kNoDeadline;  // on the GetTickCount64 clock
    win::Winsock winsock_;
    win::UniqueHandle stop_;  // manual-reset; set by Close and the destructor, never reset
    win::Guarded<Connections> connections_;
    bool dataConnected_ = false;
    int32_t sessionId_ = 0;
    uint32_t greeting_ = 0;
};

// The requests. Each answers true when the reply's status byte is 1 and the rest of the reply was
// read, false when it was refused before sending or the status byte was not 1 (nothing more is
// read then); transfers may throw.
class CClientActv : public CClientBase {
  public:
    using CClientBase::CClientBase;

    // The handshake with the one connection type the control sends (1).
    int Connect() { return CClientBase::Connect(1); }

    bool Logout();                                 // 0x03; then Close
    bool QueryVerification();                      // 0x13: true when the server wants word verification
    bool GetPublicKey(std::vector<uint8_t>& key);  // 0x41
    bool GetEncryptMode(int32_t& mode);            // 0x43
    // text1: the scrambled password, text2: the user name (ANSI bytes, no zero byte).
    bool Login(std::string_view text1, std::string_view text2, uint16_t& reply, bool checkByte);           // 0x07
    bool LoginEncrypted(std::string_view text1, std::string_view text2, uint16_t& reply, bool checkByte);  // 0x42
    // `flags`: the flags byte in, the server's result code out.
    bool LoginEx(std::string_view text1, std::string_view text2, uint16_t& reply, int32_t& flags, bool encrypted,
                 bool checkByte);  // 0x44
    // text1: the scrambled old password, text2: the user name, text3: the new password, text4: the
    // new hint; always encrypted and always with the check byte. `flags`: bit 1 a new password,
    // bit 2 a new hint in; the server's result code out.
    bool ChangeAccount(std::string_view text1, std::string_view text2, std::string_view text3, std::string_view text4,
                       int32_t& flags);  // 0x44
    // text: the scrambled user name. The hint is zero-terminated in `hint`.
    bool QueryPasswordHint(std::string_view text, HintText& hint);  // 0x45
};

}  // namespace login
