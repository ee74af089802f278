// The Blowfish block cipher: 64-bit blocks, 16 rounds, keys of 1 to 72 bytes (the key is used
// cyclically over the 18 subkeys, so bytes after the 72nd have no effect). The control uses it
// only to read credentials that the page hands over enciphered, in ECB mode.
//
// Plain logic: no windows.h, so it also builds natively for sanitizers and fuzzing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace login {

class Blowfish {
  public:
    static constexpr std::size_t kSubkeys = 18;
    static constexpr std::size_t kBlockBytes = 8;

    // The schedule is undefined until Initialize succeeds.
    Blowfish();
    ~Blowfish();
    Blowfish(const Blowfish&) = delete;
    Blowfish& operator=(const Blowfish&) = delete;

    // The standard key schedule. An empty key is refused (false): the schedule needs one byte.
    bool Initialize(std::span<const std::uint8_t> key) noexcept;

    // One block in place, as its two 32-bit halves (the published vectors are given this way).
    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept;

    // ECB decryption of the first `length` bytes, rounded up to whole blocks: a partial last block
    // is deciphered whole. Each half of a block is a little-endian word. Source and destination may
    // be the same buffer. False, with nothing written, when a buffer is shorter than the rounded
    // length or no key was set.
    bool Decode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                std::size_t length) const noexcept;

  private:
    struct Schedule {
        std::array<std::uint32_t, kSubkeys> p;
        std::array<std::array<std::uint32_t, 256>, 4> s;
    };
    std::uint32_t F(std::uint32_t x) const noexcept;

    std::unique_ptr<Schedule> schedule_;
    bool keyed_ = false;
};

}  // namespace login
