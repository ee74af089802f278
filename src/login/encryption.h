// KrCrypto.dll, the encryption library beside the control, loaded by full path from the control's
// own folder each time it is needed (the system keeps one copy loaded while anyone holds it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace login {

// IsSupportKrCryp: true when the library is there and can encrypt; false when it is missing.
bool CanEncrypt() noexcept;

// The payload encrypted under a key the server handed out; nothing when the library is missing
// or refuses the key or the payload.
std::optional<std::vector<uint8_t>> Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> payload);

}  // namespace login
