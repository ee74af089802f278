// A decoded frame as the snapshot writers take it: 24-bit pixels in the order blue, green, red,
// rows bottom-up (the first row in memory is the bottom of the picture), `stride` bytes apart. The
// decoder's rows are exactly width × 3 bytes; the frame queue's are padded to DIB rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace media {

struct FramePixels {
    std::span<const std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    int stride = 0;

    // Whether the rows lie within `bytes`: the writers touch nothing of a frame that doesn't.
    bool Fits() const noexcept {
        if (width <= 0 || height <= 0 || stride < 0 || static_cast<std::int64_t>(stride) < width * 3LL) return false;
        return static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height - 1) + width * 3ULL <=
               bytes.size();
    }
    const std::uint8_t* Row(int y) const noexcept { return bytes.data() + static_cast<std::size_t>(stride) * y; }
};

}  // namespace media
