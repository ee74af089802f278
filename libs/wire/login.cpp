#include "wire/login.h"

#include "wire/sha256.h"

namespace wire {

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Digest LoginProof(std::string_view password, LinkType link, const Nonce& serverNonce, const Nonce& clientNonce,
                  std::string_view user) noexcept {
    HmacSha256 mac(AsBytes(password));
    mac.Update(AsBytes("OMBRIX-LOGIN-1"));
    const std::uint32_t type = static_cast<std::uint32_t>(link);
    const std::uint8_t typeBytes[4] = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8),
                                       static_cast<std::uint8_t>(type >> 16), static_cast<std::uint8_t>(type >> 24)};
    mac.Update(typeBytes);
    mac.Update(serverNonce);
    mac.Update(clientNonce);
    mac.Update(AsBytes(user));
    return mac.Finish();
}

bool SameDigest(const Digest& a, const Digest& b) noexcept {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace wire
