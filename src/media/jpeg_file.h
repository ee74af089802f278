// Snapshots as baseline JPEG files. A frame is first converted to packed 4:2:2 samples (for each
// pair of pixels the bytes Y0, U, Y1, V, rows top-down) with 15-bit fixed-point coefficients; each
// packed row is then unpacked into full-width Y, Cb, Cr samples, each pair's chroma repeated, which
// libjpeg compresses with its defaults at the given quality, baseline forced. Free of any window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/frame_pixels.h"

namespace media {

// The quality every snapshot is written with.
inline constexpr int kSnapshotQuality = 80;

// Bytes of one packed row: an odd last pixel is paired with itself.
constexpr std::size_t PackedRowBytes(int width) noexcept {
    return (static_cast<std::size_t>(width) + 1) / 2 * 4;
}

// Converts `frame` into packed 4:2:2 rows, top row first; `out` holds PackedRowBytes(width) ×
// height bytes. False, with nothing written, when the frame or `out` is too small.
bool PackYuv422(const FramePixels& frame, std::span<std::uint8_t> out) noexcept;

// The JPEG writer, built for one save on the caller's stack; its conversion buffer is reused while
// the picture's width stays the same.
class CJpegFile {
  public:
    // Sides beyond this are refused before the library sees them (a JPEG file holds up to 65500).
    static constexpr int kMaxSide = 0xFFFF;

    // Converts the frame and writes it to `path`. True only when the file was written completely;
    // on any failure nothing is left at `path` and a file that was there stays as it was.
    bool Save(const std::wstring& path, const FramePixels& frame, int quality = kSnapshotQuality) noexcept;

    // Writes packed 4:2:2 rows (PackYuv422's layout) to `path` as a JPEG file; the same promise.
    static bool WriteFile(const std::wstring& path, std::span<const std::uint8_t> packed, int width, int height,
                          int quality = kSnapshotQuality) noexcept;

  private:
    // The compressor's row of Y, Cb, Cr samples, 16-byte aligned for the library's vector code.
    struct alignas(16) Block {
        std::uint8_t bytes[16];
    };
    std::vector<Block> buffer_;
    int width_ = 0;
};

}  // namespace media
