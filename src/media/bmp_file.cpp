/*
 * Writes one frame as an uncompressed 24-bit BMP: both headers, then the pixel rows in order, each
 * padded to the stride. Frames that fail the size checks are turned away before the file is
 * opened.
 */
#include "media/bmp_file.h"

#include <windows.h>

#include <cstddef>

#include "media/frame_queue.h"
#include "win/replacing_file.h"

namespace media {

// The structures are written to disk byte for byte, so compiler padding in either would corrupt
// the format.
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);

bool SaveBmpFile(const std::wstring& path, const FramePixels& frame) noexcept {
    if (!frame.Fits() || frame.width > kMaxFrameSide || frame.height > kMaxFrameSide) return false;
    const int stride = DibStride(frame.width);
    const DWORD bitsSize = static_cast<DWORD>(stride) * static_cast<DWORD>(frame.height);
    constexpr DWORD kBitsOffset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);  // 54

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = kBitsOffset + bitsSize;
    file.bfOffBits = kBitsOffset;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = frame.width;
    info.biHeight = frame.height;  // positive: bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = bitsSize;

    win::ReplacingFile out;
    if (!out.Open(path)) return false;
    out.Write(&file, sizeof file);
    out.Write(&info, sizeof info);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
    // Rows fill up to a multiple of 4 bytes: width 5 gives 15 pixel bytes, stride 16 and 1 byte of
    // padding.
    const std::uint8_t padding[3] = {};
    for (int y = 0; y < frame.height && !out.Failed(); ++y) {
        out.Write(frame.Row(y), rowBytes);
        out.Write(padding, stride - rowBytes);
    }
    return out.Commit();
}

}  // namespace media
