#include "link/probe.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "win/handle.h"

namespace link {

namespace {

// One connection with a deadline: every wait is for the network event or the stop event, up to
// what is left of the time-out.
class ProbeSocket {
  public:
    ProbeSocket(DWORD timeoutMs, HANDLE stop) : deadline_(::GetTickCount() + timeoutMs), stop_(stop) {}

    bool Connect(const std::wstring& host, uint16_t port) {
        ADDRINFOW hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        ADDRINFOW* found = nullptr;
        std::wstring service = std::to_wstring(port);
        if (::GetAddrInfoW(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
        bool connected = Open(*found);
        ::FreeAddrInfoW(found);
        return connected;
    }

    // Exactly four bytes, little-endian.
    bool ReceiveWord(uint32_t& word) {
        uint8_t bytes[4];
        int have = 0;
        while (have < 4) {
            int n = ::recv(socket_.Get(), reinterpret_cast<char*>(bytes + have), 4 - have, 0);
            if (n > 0) {
                have += n;
                continue;
            }
            if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK) return false;
            if (!Wait()) return false;
        }
        word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
        return true;
    }

    void Shutdown() noexcept {
        if (socket_) ::shutdown(socket_.Get(), SD_BOTH);
    }

  private:
    bool Open(const ADDRINFOW& address) {
        socket_.Reset(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
        event_.Reset(::WSACreateEvent());
        if (!socket_ || !event_) return false;
        // The event selection also makes the socket non-blocking.
        if (::WSAEventSelect(socket_.Get(), event_.Get(), FD_CONNECT | FD_READ | FD_CLOSE) != 0) return false;
        if (::connect(socket_.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return true;
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
        while (true) {
            if (!Wait()) return false;
            WSANETWORKEVENTS events{};
            if (::WSAEnumNetworkEvents(socket_.Get(), event_.Get(), &events) != 0) return false;
            if (events.lNetworkEvents & FD_CONNECT) {
                if (events.iErrorCode[FD_CONNECT_BIT] != 0) return false;
                // Data that came with the connection is read at once: the read event is set again.
                if (events.lNetworkEvents & (FD_READ | FD_CLOSE)) ::WSASetEvent(event_.Get());
                return true;
            }
        }
    }

    // Waits for a network event; false when the time is up or the stop event is set.
    bool Wait() {
        DWORD now = ::GetTickCount();
        DWORD left = static_cast<int32_t>(deadline_ - now) > 0 ? deadline_ - now : 0;
        if (left == 0) return false;
        HANDLE handles[2] = {event_.Get(), stop_};
        DWORD count = stop_ ? 2 : 1;
        DWORD woke = ::WaitForMultipleObjects(count, handles, FALSE, left);
        if (woke != WAIT_OBJECT_0) return false;
        ::WSAResetEvent(event_.Get());
        return true;
    }

    DWORD deadline_;
    HANDLE stop_;
    win::UniqueSocket socket_;
    win::Unique<win::HandleTraits<WSAEVENT, ::WSACloseEvent>> event_;
};

}  // namespace

ProbeResult ReadProbe(const std::function<bool(uint32_t& word)>& next) {
    uint32_t greeting = 0;
    if (!next(greeting)) return {};
    if (greeting != kGreetingKoRb && greeting != kGreetingKSvR)
        return {ProbeKind::Other, static_cast<int32_t>(greeting), 0};
    uint32_t words[3];
    for (uint32_t& w : words)
        if (!next(w)) return {};
    // The first word is of no use to the probe; the device id and the version follow it.
    return {greeting == kGreetingKoRb ? ProbeKind::KoRb : ProbeKind::KSvR, static_cast<int32_t>(words[2]),
            static_cast<int32_t>(words[1])};
}

ProbeResult ProbeServerType(const std::wstring& host, uint16_t port, DWORD timeoutMs, HANDLE stop) {
    ProbeSocket socket(timeoutMs, stop);
    if (!socket.Connect(host, port)) return {};
    ProbeResult result = ReadProbe([&](uint32_t& word) { return socket.ReceiveWord(word); });
    socket.Shutdown();
    return result;
}

}  // namespace link
