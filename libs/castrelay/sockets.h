// The endpoints of the records as socket addresses, and the two kinds of UDP socket the library
// opens: a sender towards a group and a listener that has joined one.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/castrelay.h"
#include "win/handle.h"

namespace castrelay {

// The text of a fixed field: up to its first NUL or its end, and at most `limit` bytes.
template <std::size_t N>
std::string FieldText(const char (&field)[N], std::size_t limit = N - 1) {
    return std::string(field, ::strnlen(field, limit < N ? limit : N));
}

// Into a fixed field, cut to fit and always terminated.
template <std::size_t N>
void PutField(char (&field)[N], std::string_view text) noexcept {
    const std::size_t n = text.size() < N ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

struct GroupAddress {
    in_addr group{};
    std::uint16_t port = 0;      // host order
    in_addr interfaceAddress{};  // INADDR_ANY: the system's choice

    bool operator==(const GroupAddress& o) const noexcept {
        return group.s_addr == o.group.s_addr && port == o.port && interfaceAddress.s_addr == o.interfaceAddress.s_addr;
    }
};

// Nothing for an endpoint whose group is no IPv4 multicast address, whose port is outside 1 to
// 65535 or whose interface is given and no IPv4 address.
std::optional<GroupAddress> ReadEndpoint(const MulticastEndpoint& endpoint);

// A socket that sends to the group with the TTL given (0 to 255), on the endpoint's interface.
win::UniqueSocket OpenSender(const GroupAddress& address, int ttl, bool loop) noexcept;

// A socket bound to the group's port (shared with other listeners) that has joined the group on
// the endpoint's interface, with room for a burst of datagrams.
win::UniqueSocket OpenListener(const GroupAddress& address) noexcept;

}  // namespace castrelay
