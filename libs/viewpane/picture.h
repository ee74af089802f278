// A decoded picture as the panes keep it: 24-bit, rows bottom-up and padded to DIB rows, the
// form DrawDib and the snapshot writers take. Made from what a caller hands in, bounded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace viewpane {

// The largest picture taken; larger ones are refused.
inline constexpr int kMaxPictureSide = 8192;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;  // height rows of Stride() bytes, the bottom row first

    int Stride() const noexcept { return (width * 3 + 3) & ~3; }
    bool Empty() const noexcept { return width <= 0 || height <= 0; }
    BITMAPINFOHEADER Header() const noexcept;
    // The pixel (blue, green, red) at x, y counted from the top left; 0 outside.
    COLORREF PixelAt(int x, int y) const noexcept;
};

// Copies a frame into `picture`, reusing its memory: 24-bit pixels, rows width × 3 bytes apart,
// bottom-up, or top-down when the header's height is negative. False, and `picture` unchanged,
// for a header or size that is not such a frame.
bool StorePicture(Picture& picture, const BITMAPINFOHEADER* header, const void* pixels) noexcept;

// Writes the picture as a JPEG (quality 80) when the path ends in ".jpg" in any case, else as a
// BMP. False when the picture is empty or the file can't be written whole; a failed write leaves
// no file.
bool SavePicture(const Picture& picture, const wchar_t* path) noexcept;

}  // namespace viewpane
