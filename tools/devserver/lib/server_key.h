// The development server's key pair for the login side channel: RSA, 2048 bits, made by the
// system's cryptography, handed out as a PUBLICKEYBLOB and used to decrypt RSA-OAEP (SHA-1)
// ciphertext in big-endian order (what the encryption library sends).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "win/crypt.h"

namespace devserver {

class ServerKey {
  public:
    // A new key pair, or null when the system makes none. Takes a moment (seconds when emulated).
    static std::unique_ptr<ServerKey> Make();
    // The one key pair of this process, made when first asked for; null when none can be made.
    static const ServerKey* Shared();

    const std::vector<std::uint8_t>& PublicBlob() const noexcept { return publicBlob_; }
    std::size_t ModulusBytes() const noexcept { return modulusBytes_; }
    // The plain payload, or nothing when the ciphertext is not one of this key's.
    std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> ciphertext) const;

  private:
    win::UniqueCryptProvider provider_;
    win::UniqueCryptKey key_;
    std::vector<std::uint8_t> publicBlob_;
    std::size_t modulusBytes_ = 0;
    mutable std::mutex mutex_;  // a key handle is used by one thread at a time
};

}  // namespace devserver
