// A picture row of 24-bit BGR pixels as the JPEG writer's samples, with 15-bit fixed-point
// coefficients: either packed 4:2:2 (for each pair of pixels the bytes Y0, U, Y1, V) or the
// compressor's own full-width rows (Y, Cb, Cr for each pixel, each pair's chroma repeated). The
// full-width row is exactly the packed row unpacked; it is made in one pass, with SSE2 where the
// processor has it. An odd last pixel is its own pair. Free of any window.
#pragma once

#include <cstdint>

namespace media {

// Bytes Y0, U, Y1, V for each pair: (width + 1) / 2 × 4 bytes.
void PackRow(const std::uint8_t* bgr, int width, std::uint8_t* packed) noexcept;

// A packed row into full-width Y, Cb, Cr samples: width × 3 bytes.
void UnpackRow(const std::uint8_t* packed, int width, std::uint8_t* ycbcr) noexcept;

// A BGR row straight into full-width Y, Cb, Cr samples, the same bytes as PackRow then UnpackRow.
void YcbcrRow(const std::uint8_t* bgr, int width, std::uint8_t* ycbcr) noexcept;

// The two ways YcbcrRow goes, for the tests that hold them to the same bytes. The vector one
// needs SSE2 (HasSse2).
void YcbcrRowPlain(const std::uint8_t* bgr, int width, std::uint8_t* ycbcr) noexcept;
void YcbcrRowSse2(const std::uint8_t* bgr, int width, std::uint8_t* ycbcr) noexcept;
bool HasSse2() noexcept;

}  // namespace media
