// The login's challenge and response. The password never travels: the client proves that it knows
// it with an HMAC-SHA-256, keyed with the password's UTF-8 bytes, over
//   "OMBRIX-LOGIN-1" | u32 link type | server nonce (32) | client nonce (32) | user name's UTF-8 bytes
// The server's fresh nonce makes every proof good for one login only; the link type keeps a proof
// for one kind of link from opening another.
#pragma once

#include <cstdint>
#include <string_view>

#include "wire/messages.h"

namespace wire {

Digest LoginProof(std::string_view password, LinkType link, const Nonce& serverNonce, const Nonce& clientNonce,
                  std::string_view user) noexcept;

// Compares in time that does not depend on where the digests differ.
bool SameDigest(const Digest& a, const Digest& b) noexcept;

}  // namespace wire
