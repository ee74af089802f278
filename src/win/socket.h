// TCP over Winsock for the library's and the development server's own threads. Every transfer is
// one overlapped operation that ends when it completes, when its time-out passes or when a stop
// event is set, so that a thread blocked on a silent peer can always be ended at once.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "win/handle.h"

namespace win {

// Winsock started for as long as the object lives (the starts are counted by the system).
class Winsock {
  public:
    Winsock() noexcept;
    ~Winsock();
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    explicit operator bool() const noexcept { return started_; }

  private:
    bool started_ = false;
};

// How a transfer ended.
enum class Io {
    Done,
    Closed,  // the peer closed the connection
    TimedOut,
    Stopped,  // the stop event was set
    Failed,   // any other error, including a reset connection
};

inline constexpr DWORD kNoTimeout = INFINITE;

// A manual-reset event, not set; null when it cannot be made.
UniqueHandle MakeEvent() noexcept;

struct AddressInfoDeleter {
    void operator()(ADDRINFOW* info) const noexcept { ::FreeAddrInfoW(info); }
};
// The answers of a name lookup.
using AddressList = std::unique_ptr<ADDRINFOW, AddressInfoDeleter>;

// Looks `host` up as GetAddrInfoW does, with `service` (a port as text, or empty). A numeric
// address is read at once. A name is looked up on a thread of its own, because the system's
// lookup can't be cut short: the wait ends when the answer comes, when `timeoutMs` has passed or
// when `stop` is set, and a lookup left behind ends by itself later, holding all it uses.
Io LookUp(const std::wstring& host, const std::wstring& service, const ADDRINFOW& hints, DWORD timeoutMs, HANDLE stop,
          AddressList& out) noexcept;

class Connection {
  public:
    Connection() noexcept = default;
    explicit Connection(UniqueSocket socket) noexcept;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;

    // Connects to a numeric address or a host name; `timeoutMs` is for the name lookup and the
    // connect together.
    static Io Open(const std::wstring& host, std::uint16_t port, DWORD timeoutMs, HANDLE stop, Connection& out);

    explicit operator bool() const noexcept { return static_cast<bool>(socket_); }

    // Some bytes, at most the span's size.
    Io Receive(std::span<std::uint8_t> into, std::size_t& received, DWORD timeoutMs, HANDLE stop) noexcept;
    // Exactly the span's size; `timeoutMs` is for the whole of it.
    Io ReceiveAll(std::span<std::uint8_t> into, DWORD timeoutMs, HANDLE stop) noexcept;
    // All the bytes; `timeoutMs` is for the whole of it.
    Io Send(std::span<const std::uint8_t> bytes, DWORD timeoutMs, HANDLE stop) noexcept;
    // Ends both directions; transfers under way fail.
    void Shutdown() noexcept;
    void Close() noexcept { socket_.Reset(); }

  private:
    // Waits for an overlapped operation; cancels it when it does not complete in time.
    Io Complete(WSAOVERLAPPED& overlapped, DWORD& transferred, DWORD timeoutMs, HANDLE stop) noexcept;

    UniqueSocket socket_;
    UniqueHandle receiveEvent_;
    UniqueHandle sendEvent_;
};

// A listening socket whose accept event is set while a connection waits.
class Listener {
  public:
    Listener() noexcept = default;
    Listener(Listener&&) noexcept = default;
    Listener& operator=(Listener&&) noexcept = default;

    // Listens on a numeric address. The port may be taken again at once after a restart; no
    // other socket may share it while this one listens. Fails with the Winsock error.
    static int Open(const std::wstring& address, std::uint16_t port, Listener& out) noexcept;

    HANDLE AcceptEvent() const noexcept { return event_.Get(); }
    // The port it listens on (the one the system chose when 0 was asked for).
    std::uint16_t Port() const noexcept;
    // The next waiting connection, or an empty one; resets the accept event.
    Connection Accept() noexcept;
    void Close() noexcept;

  private:
    UniqueSocket socket_;
    UniqueHandle event_;
};

}  // namespace win
