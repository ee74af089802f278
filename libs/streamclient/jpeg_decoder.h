// Motion JPEG pictures into the frames the sink takes: 24-bit BGR, rows bottom-up, each row exactly
// width x 3 bytes. Free of windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace streamclient {

// The largest picture decoded; a larger one is dropped before anything is allocated for it.
inline constexpr int kMaxDecodedSide = 4096;
inline constexpr std::size_t kMaxDecodedPixels = 3840 * 2160;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // kept between pictures of one size
};

// False for data that is no JPEG, is damaged anywhere (a warning counts) or is too large; `out`
// then holds nothing worth showing.
bool DecodeJpeg(std::span<const std::uint8_t> jpeg, Picture& out) noexcept;

}  // namespace streamclient
