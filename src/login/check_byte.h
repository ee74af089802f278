// The check byte of the login side channel. Both ends compute it, so it is written once here and
// includes nothing of Windows: the development server checks it with the same rule.
#pragma once

#include <cstdint>
#include <string_view>

namespace login {

// From the bytes of text 1 (the scrambled password) alone: the sum of each byte times its position
// counted from 1, modulo 256. "ab" gives (1 * 0x61 + 2 * 0x62) mod 256 = 0x25.
constexpr uint8_t CheckByte(std::string_view text1) noexcept {
    uint32_t sum = 0;
    for (size_t i = 0; i < text1.size(); ++i)
        sum += static_cast<uint32_t>(i + 1) * static_cast<uint8_t>(text1[i]);
    return static_cast<uint8_t>(sum);
}

}  // namespace login
