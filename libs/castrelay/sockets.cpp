#include "sockets.h"

namespace castrelay {

namespace {

// Enough for a burst of a few large frames while a report runs, and modest: a reception may hold
// 32 sockets in a host process of 32 bits.
constexpr int kReceiveBufferBytes = 512 * 1024;

std::optional<in_addr> ParseIPv4(const std::string& text) noexcept {
    in_addr a{};
    if (text.empty() || ::inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    return a;
}

bool IsMulticast(in_addr a) noexcept {
    return (ntohl(a.s_addr) >> 28) == 0xE;  // 224.0.0.0/4
}

template <typename T>
bool SetOption(SOCKET s, int level, int name, const T& value) noexcept {
    return ::setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

}  // namespace

std::optional<GroupAddress> ReadEndpoint(const MulticastEndpoint& endpoint) {
    GroupAddress out;
    const std::optional<in_addr> group = ParseIPv4(FieldText(endpoint.group));
    if (!group || !IsMulticast(*group) || endpoint.port < 1 || endpoint.port > 65535) return std::nullopt;
    out.group = *group;
    out.port = static_cast<std::uint16_t>(endpoint.port);
    const std::string itf = FieldText(endpoint.interfaceAddress);
    out.interfaceAddress.s_addr = htonl(INADDR_ANY);
    if (!itf.empty()) {
        const std::optional<in_addr> a = ParseIPv4(itf);
        if (!a) return std::nullopt;
        out.interfaceAddress = *a;
    }
    return out;
}

win::UniqueSocket OpenSender(const GroupAddress& address, int ttl, bool loop) noexcept {
    win::UniqueSocket s(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!s) return {};
    const DWORD ttlValue = static_cast<DWORD>(ttl);
    const DWORD loopValue = loop ? 1 : 0;
    if (!SetOption(s.Get(), IPPROTO_IP, IP_MULTICAST_TTL, ttlValue) ||
        !SetOption(s.Get(), IPPROTO_IP, IP_MULTICAST_LOOP, loopValue))
        return {};
    if (address.interfaceAddress.s_addr != htonl(INADDR_ANY) &&
        !SetOption(s.Get(), IPPROTO_IP, IP_MULTICAST_IF, address.interfaceAddress))
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address.group;
    to.sin_port = htons(address.port);
    // Connected, so that each send names no address and a refused one is told apart.
    if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return {};
    return s;
}

win::UniqueSocket OpenListener(const GroupAddress& address) noexcept {
    win::UniqueSocket s(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!s) return {};
    const BOOL yes = TRUE;
    if (!SetOption(s.Get(), SOL_SOCKET, SO_REUSEADDR, yes)) return {};
    SetOption(s.Get(), SOL_SOCKET, SO_RCVBUF, kReceiveBufferBytes);  // a smaller buffer still works
    // Bound to any address: a socket bound to the interface's own address hears no group.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(address.port);
    if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return {};
    ip_mreq join{};
    join.imr_multiaddr = address.group;
    join.imr_interface = address.interfaceAddress;
    if (!SetOption(s.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, join)) return {};
    return s;
}

}  // namespace castrelay
