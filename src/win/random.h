// Bytes from the system's cryptographic random number generator.
#pragma once

#include <cstdint>
#include <span>

namespace win {

// False when the system gave none; `out` is then zero-filled.
bool RandomBytes(std::span<std::uint8_t> out) noexcept;

}  // namespace win
