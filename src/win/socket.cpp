#include "win/socket.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "win/thread.h"

namespace win {

namespace {

// What is left of a time-out that started at `start`.
DWORD Remaining(DWORD timeoutMs, ULONGLONG start) noexcept {
    if (timeoutMs == kNoTimeout) return kNoTimeout;
    const ULONGLONG spent = ::GetTickCount64() - start;
    return spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
}

// Waits for `event` or `stop`; WAIT_OBJECT_0 for the event.
DWORD WaitFor(HANDLE event, HANDLE stop, DWORD timeoutMs) noexcept {
    const HANDLE handles[2] = {event, stop};
    const DWORD result = ::WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, timeoutMs);
    return result;
}

bool IsStopped(HANDLE stop) noexcept {
    return stop && ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
}

// A name lookup that its caller may stop waiting for: what the lookup's thread uses is its own.
struct PendingLookup {
    Winsock winsock;  // started for the lookup itself, which may outlive its caller's
    std::wstring host, service;
    ADDRINFOW hints{};
    UniqueHandle done = MakeEvent();  // set once `answers` is written
    AddressList answers;              // until the caller takes them
};

AddressList SystemLookUp(const std::wstring& host, const std::wstring& service, const ADDRINFOW& hints) noexcept {
    ADDRINFOW* found = nullptr;
    if (::GetAddrInfoW(host.c_str(), service.empty() ? nullptr : service.c_str(), &hints, &found) != 0) return {};
    return AddressList(found);
}

// Back to a plain socket for overlapped transfers after an event selection.
void ClearEventSelect(SOCKET s) noexcept {
    ::WSAEventSelect(s, nullptr, 0);
    u_long blocking = 0;
    ::ioctlsocket(s, FIONBIO, &blocking);
}

}  // namespace

Winsock::Winsock() noexcept {
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Winsock::~Winsock() {
    if (started_) ::WSACleanup();
}

UniqueHandle MakeEvent() noexcept {
    return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

Io LookUp(const std::wstring& host, const std::wstring& service, const ADDRINFOW& hints, DWORD timeoutMs, HANDLE stop,
          AddressList& out) noexcept {
    out.reset();
    if (IsStopped(stop)) return Io::Stopped;
    ADDRINFOW numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    if ((out = SystemLookUp(host, service, numeric))) return Io::Done;
    if (hints.ai_flags & AI_NUMERICHOST) return Io::Failed;
    try {
        auto pending = std::make_shared<PendingLookup>();
        pending->host = host;
        pending->service = service;
        pending->hints = hints;
        Thread thread;
        if (!pending->done || !thread.Start([pending] {
                pending->answers = SystemLookUp(pending->host, pending->service, pending->hints);
                ::SetEvent(pending->done.Get());
            })) {
            // No thread to spare: the lookup runs here, and can't be stopped.
            out = SystemLookUp(host, service, hints);
            return out ? Io::Done : Io::Failed;
        }
        const DWORD waited = WaitFor(pending->done.Get(), stop, timeoutMs);
        thread.Detach();  // it ends by itself, at once when it has answered
        if (waited == WAIT_OBJECT_0 + 1) return Io::Stopped;
        if (waited == WAIT_TIMEOUT) return Io::TimedOut;
        if (waited != WAIT_OBJECT_0) return Io::Failed;
        out = std::move(pending->answers);
        return out ? Io::Done : Io::Failed;
    } catch (...) {
        return Io::Failed;  // out of memory
    }
}

Connection::Connection(UniqueSocket socket) noexcept
    : socket_(std::move(socket)), receiveEvent_(MakeEvent()), sendEvent_(MakeEvent()) {
    if (!receiveEvent_ || !sendEvent_) socket_.Reset();
    if (socket_) {
        const BOOL on = TRUE;
        ::setsockopt(socket_.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
}

Io Connection::Open(const std::wstring& host, std::uint16_t port, DWORD timeoutMs, HANDLE stop, Connection& out) {
    const ULONGLONG start = ::GetTickCount64();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    AddressList answers;
    if (const Io found = LookUp(host, std::to_wstring(port), hints, timeoutMs, stop, answers); found != Io::Done)
        return found;

    UniqueHandle event = MakeEvent();
    if (!event) return Io::Failed;
    Io outcome = Io::Failed;
    for (const ADDRINFOW* a = answers.get(); a; a = a->ai_next) {
        UniqueSocket s(::WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0, WSA_FLAG_OVERLAPPED));
        if (!s) continue;
        ::ResetEvent(event.Get());
        if (::WSAEventSelect(s.Get(), event.Get(), FD_CONNECT) != 0) continue;
        if (::connect(s.Get(), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 &&
            ::WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        const DWORD waited = WaitFor(event.Get(), stop, Remaining(timeoutMs, start));
        if (waited == WAIT_OBJECT_0 + 1) return Io::Stopped;
        if (waited == WAIT_TIMEOUT) return Io::TimedOut;
        if (waited != WAIT_OBJECT_0) return Io::Failed;
        WSANETWORKEVENTS events{};
        if (::WSAEnumNetworkEvents(s.Get(), event.Get(), &events) != 0) continue;
        if (!(events.lNetworkEvents & FD_CONNECT) || events.iErrorCode[FD_CONNECT_BIT] != 0) {
            outcome = Io::Failed;
            continue;
        }
        ClearEventSelect(s.Get());
        out = Connection(std::move(s));
        return out ? Io::Done : Io::Failed;
    }
    return outcome;
}

Io Connection::Complete(WSAOVERLAPPED& overlapped, DWORD& transferred, DWORD timeoutMs, HANDLE stop) noexcept {
    const DWORD waited = WaitFor(overlapped.hEvent, stop, timeoutMs);
    DWORD flags = 0;
    if (waited == WAIT_OBJECT_0) {
        if (!::WSAGetOverlappedResult(socket_.Get(), &overlapped, &transferred, FALSE, &flags)) return Io::Failed;
        return Io::Done;
    }
    // Not done in time: cancel, and wait for the operation to let go of its buffer. It may have
    // completed meanwhile, and then its bytes count.
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket_.Get()), &overlapped);
    if (::WSAGetOverlappedResult(socket_.Get(), &overlapped, &transferred, TRUE, &flags) && transferred > 0)
        return Io::Done;
    if (waited == WAIT_OBJECT_0 + 1) return Io::Stopped;
    if (waited == WAIT_TIMEOUT) return Io::TimedOut;
    return Io::Failed;
}

Io Connection::Receive(std::span<std::uint8_t> into, std::size_t& received, DWORD timeoutMs, HANDLE stop) noexcept {
    received = 0;
    if (!socket_) return Io::Failed;
    if (IsStopped(stop)) return Io::Stopped;
    WSABUF buffer{static_cast<ULONG>(std::min<std::size_t>(into.size(), 1u << 30)),
                  reinterpret_cast<char*>(into.data())};
    WSAOVERLAPPED overlapped{};
    overlapped.hEvent = receiveEvent_.Get();
    ::ResetEvent(overlapped.hEvent);
    DWORD transferred = 0, flags = 0;
    if (::WSARecv(socket_.Get(), &buffer, 1, &transferred, &flags, &overlapped, nullptr) != 0) {
        if (::WSAGetLastError() != WSA_IO_PENDING) return Io::Failed;
        const Io io = Complete(overlapped, transferred, timeoutMs, stop);
        if (io != Io::Done) return io;
    }
    if (transferred == 0) return Io::Closed;
    received = transferred;
    return Io::Done;
}

Io Connection::ReceiveAll(std::span<std::uint8_t> into, DWORD timeoutMs, HANDLE stop) noexcept {
    const ULONGLONG start = ::GetTickCount64();
    while (!into.empty()) {
        std::size_t got = 0;
        const Io io = Receive(into, got, Remaining(timeoutMs, start), stop);
        if (io != Io::Done) return io;
        into = into.subspan(got);
    }
    return Io::Done;
}

Io Connection::Send(std::span<const std::uint8_t> bytes, DWORD timeoutMs, HANDLE stop) noexcept {
    if (!socket_) return Io::Failed;
    const ULONGLONG start = ::GetTickCount64();
    while (!bytes.empty()) {
        if (IsStopped(stop)) return Io::Stopped;
        WSABUF buffer{static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30)),
                      const_cast<char*>(reinterpret_cast<const char*>(bytes.data()))};
        WSAOVERLAPPED overlapped{};
        overlapped.hEvent = sendEvent_.Get();
        ::ResetEvent(overlapped.hEvent);
        DWORD transferred = 0;
        if (::WSASend(socket_.Get(), &buffer, 1, &transferred, 0, &overlapped, nullptr) != 0) {
            if (::WSAGetLastError() != WSA_IO_PENDING) return Io::Failed;
            const Io io = Complete(overlapped, transferred, Remaining(timeoutMs, start), stop);
            if (io != Io::Done) return io;
        }
        if (transferred == 0) return Io::Failed;
        bytes = bytes.subspan(transferred);
    }
    return Io::Done;
}

void Connection::Shutdown() noexcept {
    if (socket_) ::shutdown(socket_.Get(), SD_BOTH);
}

int Listener::Open(const std::wstring& address, std::uint16_t port, Listener& out) noexcept {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    ADDRINFOW* found = nullptr;
    const std::wstring service = std::to_wstring(port);
    if (::GetAddrInfoW(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return WSAEINVAL;
    std::unique_ptr<ADDRINFOW, AddressInfoDeleter> answer(found);

    Listener listener;
    listener.socket_.Reset(
        ::WSASocketW(found->ai_family, found->ai_socktype, found->ai_protocol, nullptr, 0, WSA_FLAG_OVERLAPPED));
    if (!listener.socket_) return ::WSAGetLastError();
    // On Windows a closed listener's port is free again at once and the exclusive option keeps
    // anyone else from sharing it; on a system that keeps closed connections' ports for a while,
    // the address must be reusable for a restart to bind at once.
    const BOOL on = TRUE;
    ::setsockopt(listener.socket_.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
    if (::bind(listener.socket_.Get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 ||
        ::listen(listener.socket_.Get(), SOMAXCONN) != 0)
        return ::WSAGetLastError();
    listener.event_ = MakeEvent();
    if (!listener.event_ || ::WSAEventSelect(listener.socket_.Get(), listener.event_.Get(), FD_ACCEPT) != 0)
        return ::WSAGetLastError();
    out = std::move(listener);
    return 0;
}

Connection Listener::Accept() noexcept {
    if (!socket_) return {};
    ::ResetEvent(event_.Get());
    UniqueSocket accepted(::accept(socket_.Get(), nullptr, nullptr));
    if (!accepted) return {};
    ClearEventSelect(accepted.Get());  // an accepted socket takes over the listener's selection
    return Connection(std::move(accepted));
}

std::uint16_t Listener::Port() const noexcept {
    SOCKADDR_STORAGE address{};
    int length = sizeof address;
    if (!socket_ || ::getsockname(socket_.Get(), reinterpret_cast<SOCKADDR*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const SOCKADDR_IN*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const SOCKADDR_IN6*>(&address)->sin6_port);
    return 0;
}

void Listener::Close() noexcept {
    socket_.Reset();
    event_.Reset();
}

}  // namespace win
