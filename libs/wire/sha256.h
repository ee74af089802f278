// SHA-256 and HMAC-SHA-256, for the login's challenge and response.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wire {

// Hashes input fed in pieces through Update, with Finish giving the 32-byte digest. HmacSha256
// below runs its message through one such hash and holds a block of key material for the closing
// outer hash.
class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;
    static constexpr std::size_t kBlockBytes = 64;

    Sha256() noexcept;
    void Update(std::span<const std::uint8_t> bytes) noexcept;
    Digest Finish() noexcept;

    static Digest Of(std::span<const std::uint8_t> bytes) noexcept;

  private:
    void Compress(const std::uint8_t* block) noexcept;

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, kBlockBytes> pending_{};
    std::size_t pendingBytes_ = 0;
    // SHA-256 padding ends with the message length in bits, so the count must run across all
    // Update calls.
    std::uint64_t totalBytes_ = 0;
};

class HmacSha256 {
  public:
    explicit HmacSha256(std::span<const std::uint8_t> key) noexcept;
    ~HmacSha256();
    void Update(std::span<const std::uint8_t> bytes) noexcept { inner_.Update(bytes); }
    Sha256::Digest Finish() noexcept;

  private:
    Sha256 inner_;
    std::array<std::uint8_t, Sha256::kBlockBytes> outerKey_{};
};

}  // namespace wire
